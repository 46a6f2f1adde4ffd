/*
 * Maps string ids to fixed texts and raises exceptions carrying them. Both raising functions fetch
 * their text through LoadResString, so an id without a row still raises, with an empty message.
 */
#include "data/ErrorMessage.h"

#include "platform/SysUtils.h"

namespace {

struct TResString {
  int Id;
  const char* Text;
};

// Each id needs its own row here as well as its enum value, and the order of rows does not matter
// to the lookup. Texts may repeat: 65267 and 65309 read the same, so a message alone does not tell
// which id was raised.
constexpr TResString ResStrings[] = {
    {SWordName, "Name"},
    {SWordClass, "Class"},
    {SWordTitle, "Title"},
    {SWordCondition, "Condition"},
    {SWordConfirm, "Confirm"},
    {SWordRedo, "Redo"},
    {SWordFront, "Frnt"},
    {SWordBack, "Back"},
    {SRuntimePackageCaption, "Sandrel"},
    {SRuntimePackageMissing, "The Sandrel Runtime Package is not present or not registered."},
    {SWeaponAnimationNotFound, "Event script referenced a weapon animation that does not exist."},
    {SBattlePoseNotFound, "Event script referenced a battle pose that does not exist."},
    {SBattleCommandNotFound, "Event script referenced a battle command that does not exist."},
    {SHeroBattleAnimationNotFound,
     "Event script referenced a battle animation that does not exist."},
    {SCommonEventNotFound, "Event script referenced a common event that does not exist."},
    {SEventNotFound, "Event script referenced an event that does not exist."},
    {SEventPageNotFound, "Event script referenced an event page that does not exist."},
    {STerrainNotFound, "Event script referenced terrain that does not exist."},
    {SItemNotFound, "Event script referenced an item that does not exist."},
    {SJobNotFound, "Event script referenced a job class that does not exist."},
    {SMapNotFound, "Event script referenced a map that does not exist."},
    {SMonsterGroupNotFound, "Event script referenced a monster group that does not exist."},
    {SMonsterNotFound, "Event script referenced a monster that does not exist."},
    {SHeroNotFound, "Event script referenced a hero that does not exist."},
    {SSkillNotFound, "Event script referenced a skill that does not exist."},
    {SConditionNotFound, "Event script referenced a condition that does not exist."},
    {SSwitchNotFound, "Event script referenced a switch that does not exist."},
    {SVariableNotFound, "Event script referenced a variable that does not exist."},
    {SEventCallStackOverflow, "Event call stack overflow."},
    {SBadSignature, "Event script referenced a \"shigunichi\" that does not exist."},
    {SNoStartPosition, "You must set a starting party position."},
    {SAnimationNotFound, "Event script referenced a battle animation that does not exist."},
    {SAttributeNotFound, "Event script referenced an attribute that does not exist."},
    {STilesetNotFound, "Event script referenced a tileset that does not exist."},
};

} // namespace

// Scans from the top and returns the first match. For example, 65295 gives the signature text,
// while 65270, in the gap between 65267 and 65280, matches no row and gives an empty string.
std::string LoadResString(int id) {
  for (const TResString& s : ResStrings)
    if (s.Id == id) return s.Text;
  return {};
}

void RaiseResString(int id) {
  throw Exception(LoadResString(id));
}

// Throws EReadError where RaiseResString throws Exception, so a handler can catch a file with a
// wrong signature as a read failure.
void RaiseBadSignature() {
  throw EReadError(LoadResString(SBadSignature));
}
