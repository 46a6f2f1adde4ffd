// The program's string table: every message and word the program shows that is not game
// data, by string id. Texts are CP932.
#pragma once

#include <string>

enum : int {
  SWordName = 65254,
  SWordClass = 65255,
  SWordTitle = 65256,
  SWordCondition = 65257,
  SWordConfirm = 65258,
  SWordRedo = 65259,
  SWordFront = 65260,
  SWordBack = 65261,
  SRuntimePackageCaption = 65262,
  SRuntimePackageMissing = 65263,
  SWeaponAnimationNotFound = 65264,
  SBattlePoseNotFound = 65265,
  SBattleCommandNotFound = 65266,
  SHeroBattleAnimationNotFound = 65267,
  SCommonEventNotFound = 65280,
  SEventNotFound = 65281,
  SEventPageNotFound = 65282,
  STerrainNotFound = 65283,
  SItemNotFound = 65284,
  SJobNotFound = 65285,
  SMapNotFound = 65286,
  SMonsterGroupNotFound = 65287,
  SMonsterNotFound = 65288,
  SHeroNotFound = 65289,
  SSkillNotFound = 65290,
  SConditionNotFound = 65291,
  SSwitchNotFound = 65292,
  SVariableNotFound = 65293,
  SEventCallStackOverflow = 65294,
  SBadSignature = 65295,
  SNoStartPosition = 65308,
  SAnimationNotFound = 65309,
  SAttributeNotFound = 65310,
  STilesetNotFound = 65311,
};

// The text of a string id; empty for an id the table does not hold (a caller then shows an
// empty text rather than failing while it reports another failure).
std::string LoadResString(int id);

// Raises Exception with the text of the id.
[[noreturn]] void RaiseResString(int id);
// A data file with a wrong signature: EReadError with message 65295.
[[noreturn]] void RaiseBadSignature();
