// The battle settings of the database with its battle commands, and the automatic side-view
// layout that places heroes and monsters on the 320 x 240 battle screen.
#pragma once

#include "data/Catalog.h"
#include "data/QD_BattleCMD.h"

enum TBattleCondition : int {
  bcNormal = 0,
  bcPartyFirst = 1,
  bcBackAttack = 2,
  bcPartySurrounds = 3,
  bcPartySurrounded = 4,
};

// The battle scene's formation setting that spreads the battlers wider.
inline constexpr int WideFormation = 2;

class TQorBattle : public TCatalogBaseItem {
public:
  TQorBattle() { TQorBattle::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // Exactly one command: id 1, empty name, kind 0.
  void Clear() override;

  // The layout: x of a battler's centre and y of its bottom edge, for battler k (0-based) of
  // n being placed (n is taken as 1..8 and k as 0..n - 1). terrain is a terrain id (0 or
  // below, or one the database lacks: none). rowOffset is 24 for a hero in the front row and
  // 0 in the back row; halfWidth is half the monster image's width.
  int GetHeroBattleX(int condition, int formation, int terrain, int n, int k, int rowOffset) const;
  int GetHeroBattleY(int condition, int formation, int terrain, int n, int k) const;
  // 1 or 0.
  int GetMonsterFacing(int condition, int k) const;
  int GetMonsterBattleX(int condition, int formation, int terrain, int n, int k,
                        int halfWidth) const;
  int GetMonsterBattleY(int condition, int formation, int terrain, int n, int k) const;

  int32_t AutoLayout;
  int32_t DefeatContinues; // chunks 4 and 15
  int32_t Chunk6;
  int32_t Layout; // TBattleLayout of the battle windows
  uint8_t Chunk9;
  TQorBattleCMD Commands;
  int32_t DefeatCommonEvent;
  int32_t SmallWindows;
  uint8_t TranslucentWindows;
  uint8_t DefeatTransfer;
  int32_t DefeatMap;
  int32_t DefeatX, DefeatY;
  int32_t DefeatDirection; // 0 keep, 1 up, 2 right, 3 down, 4 left
};
