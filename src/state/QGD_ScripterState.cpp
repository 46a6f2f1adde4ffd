// The commands that change the game state directly: switches, variables, timers, gold, items
// and the party's members.
#include "state/QGD_Scripter.h"

#include "data/DataBaseObj.h"
#include "media/Sonvex.h"
#include "platform/Random.h"
#include "state/QGD_Map.h"
#include "state/QGD_Monster.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

// Variables are kept within plus and minus this value. It is 64 bits wide so that results can be
// compared with it before they are narrowed.
constexpr int64_t VariableLimit = 9999999;

TQorgPartyInfo& PartyInfo() {
  return *QorgPartyInfo;
}

// low + R(high - low + 1) over the whole int32 range, whose span needs 33 bits.
int64_t RandomBetween(int32_t a, int32_t b) {
  // The bounds may come in either order. They are widened first, because high - low can exceed an
  // int32.
  const int64_t low = std::min(a, b), high = std::max(a, b);
  const int64_t span = high - low + 1;
  // Bounds 3 and 7 give a span of 5, so the result is 3 plus a draw from 0 to 4.
  if (span <= INT_MAX) return low + R(static_cast<int>(span));
  // Two 16-bit draws make 32 bits; draws beyond the span are taken again, so all are equal.
  for (;;) {
    // The span here is at least 2^31 of the 2^32 possible draws, so at least half are accepted and
    // the loop ends after two passes or fewer on average.
    const int64_t draw = (int64_t(R(65536)) << 16) | R(65536);
    if (draw < span) return low + draw;
  }
}

// The numpad digit of a direction: 8 up, 6 right, 2 down, 4 left, 9 3 1 7 the diagonals.
int32_t NumpadDirection(int32_t direction) {
  static constexpr int32_t Digits[8] = {8, 6, 2, 4, 9, 3, 1, 7};
  return direction >= 0 && direction < 8 ? Digits[direction] : 0;
}

// Reads one property of a character for the variable command; an unknown field gives 0, as in the
// operand functions below.
int32_t CharacterOperand(TQorgCharacter& character, int32_t field) {
  switch (field) {
  case 0:
    return character.MapId;
  case 1:
    return character.X;
  case 2:
    return character.Y;
  case 3:
    return NumpadDirection(character.Direction);
  case 4:
    return character.GetScreenX();
  case 5:
    return character.GetScreenY();
  default:
    return 0;
  }
}

// The hero is looked up before the field is examined, so the id must be valid even for a field
// that gives 0.
int32_t HeroOperand(int32_t heroId, int32_t field) {
  const TQorgPlayerItem& hero = *QorgPlayer->GetByID(heroId);
  switch (field) {
  case 0:
    return hero.GetLevel();
  case 1:
    return hero.GetExp();
  case 2:
    return hero.HP;
  case 3:
    return hero.SP;
  case 4:
    return hero.GetMaxHP();
  case 5:
    return hero.GetMaxSP();
  case 6:
    return hero.GetAttack();
  case 7:
    return hero.GetDefense();
  case 8:
    return hero.GetSpirit();
  case 9:
    return hero.GetAgility();
  case 10:
  case 11:
  case 12:
  case 13:
  case 14:
    // Fields 10 to 14 are the equipment places 0 to 4, so field 12 reads place 2.
    return hero.GetEquipment(field - 10);
  default:
    return 0;
  }
}

int32_t PartyOperand(int32_t field) {
  const TQorgPartyInfo& party = PartyInfo();
  switch (field) {
  case 0:
    return party.Gold;
  case 1:
    return party.GetTimer1Seconds();
  case 2:
    return party.MemberCount;
  case 3:
    // This count and the music position below come from the system and the audio, not from the
    // party's own record.
    return QorgSystem->SaveCount;
  case 4:
    return party.BattleCount;
  case 5:
    return party.VictoryCount;
  case 6:
    return party.DefeatCount;
  case 7:
    return party.EscapeCount;
  case 8:
    return AudioGetMusicPosition();
  case 9:
    return party.GetTimer2Seconds();
  default:
    return 0;
  }
}

int32_t MonsterOperand(int32_t index, int32_t field) {
  // Monsters are addressed by their place in the current group, not by a database id.
  const TQorgMonsterItem& monster = *QorgMonster->GetByIndex(index);
  switch (field) {
  case 0:
    return monster.HP;
  case 1:
    return monster.SP;
  case 2:
    return monster.GetMaxHP();
  case 3:
    return monster.GetMaxSP();
  case 4:
    return monster.GetAttack();
  case 5:
    return monster.GetDefense();
  case 6:
    return monster.GetSpirit();
  case 7:
    return monster.GetAgility();
  default:
    return 0;
  }
}

// Works in 64 bits, so even the product of two int32 values fits and the caller can clamp the true
// result. The operand must not be 0 for operations 4 and 5. Both follow C++ and cut towards zero:
// -7 / 2 is -3 and -7 % 2 is -1. An unknown operation returns the value unchanged.
int64_t Combine(int64_t value, int64_t operand, int32_t operation) {
  switch (operation) {
  case 0:
    return operand;
  case 1:
    return value + operand;
  case 2:
    return value - operand;
  case 3:
    return value * operand;
  case 4:
    return value / operand;
  case 5:
    return value % operand;
  default:
    return value;
  }
}

} // namespace

TQorgSystem& TQorgBaseScripter::System() {
  return *QorgSystem;
}

// Turns a script's character code into the character itself. The frame matters only for
// ccThisEvent, where it supplies the owner's id; callers that may run without an owner ask
// IsOwnerGone first.
TQorgCharacter& TQorgBaseScripter::GetCharacter(int32_t code, const TQorgScriptData& frame) {
  switch (code) {
  case ccPlayer:
    return *QorgParty;
  case ccBoat:
  case ccShip:
  case ccAirship:
    // Relies on the vehicle codes following ccPlayer in the order of TVehicleKind, so that the
    // difference is the kind, 1 to 3.
    return *VehicleOfKind(code - ccPlayer);
  default:
    break;
  }
  return *MapEvents().GetByID(code == ccThisEvent ? frame.OwnerEventId : code);
}

bool TQorgBaseScripter::IsOwnerGone(int32_t code, const TQorgScriptData& frame) {
  // An owner id of 0 means that the frame belongs to no map event; other codes do not depend on
  // the owner.
  return code == ccThisEvent && frame.OwnerEventId == 0;
}

// Resolves a pair of parameters that many commands share: kind 0 is the number itself, kind 1 the
// variable with that id, and any other kind counts as 0.
int32_t TQorgBaseScripter::Operand(int32_t kind, int32_t value) {
  switch (kind) {
  case 0:
    return value;
  case 1:
    return System().GetVariable(value);
  default:
    return 0;
  }
}

std::pair<int32_t, int32_t> TQorgBaseScripter::TargetRange(const TQorEventScriptLine& line) {
  // Mode 0 names one id, mode 1 a range from the second parameter to the third, and mode 2 the
  // single id held in a variable. The range returned can be empty: id 0 gives first 1 and last 0,
  // so the callers' loops do not run.
  int32_t first = line.GetParam(1), last = first;
  if (line.GetParam(0) == 1)
    last = line.GetParam(2);
  else if (line.GetParam(0) == 2)
    first = last = System().GetVariable(line.GetParam(1));
  // Ids outside the store are neither read nor written, so a huge range cannot hang the frame.
  return {std::max(first, 1), std::min(last, MaxStoredId)};
}

// Called after changes that page conditions may depend on, once for a whole command and not for
// each id.
void TQorgBaseScripter::RefreshEventPages() {
  MapEvents().RefreshPages();
}

void TQorgBaseScripter::CmdSetSwitches(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgSystem& system = System();
  const auto [first, last] = TargetRange(line);
  const int32_t operation = line.GetParam(3);
  for (int32_t id = first; id <= last; ++id) {
    // 0 turns a switch on, 1 turns it off and 2 flips it; any other operation changes nothing,
    // though the pages are still refreshed.
    if (operation == 0)
      system.SetSwitch(id, 1);
    else if (operation == 1)
      system.SetSwitch(id, 0);
    else if (operation == 2)
      system.SetSwitch(id, system.GetSwitch(id) ^ 1);
  }
  RefreshEventPages();
}

int32_t TQorgBaseScripter::VariableOperand(const TQorgScriptData& frame,
                                           const TQorEventScriptLine& line) {
  const int32_t p5 = line.GetParam(5), p6 = line.GetParam(6);
  switch (line.GetParam(4)) {
  case 0:
    return p5;
  case 1:
    return System().GetVariable(p5);
  case 2:
    // Indirect: if variable 5 holds 12, a parameter of 5 reads variable 12. An id outside the
    // store reads 0.
    return System().GetVariable(System().GetVariable(p5));
  case 3:
    // The narrowing loses nothing, since the result lies between two int32 bounds.
    return static_cast<int32_t>(RandomBetween(p5, p6));
  case 4:
    if (p6 == 0) return PartyInfo().GetOwnedCount(p5);
    if (p6 == 1) return PartyInfo().GetEquippedCount(p5);
    return 0;
  case 5:
    return HeroOperand(p5, p6);
  case 6:
    return CharacterOperand(GetCharacter(p5, frame), p6);
  case 7:
    return PartyOperand(p5);
  case 8:
    return MonsterOperand(p5, p6);
  default:
    return 0;
  }
}

void TQorgBaseScripter::CmdSetVariables(TQorgScriptData& frame, const TQorEventScriptLine& line) {
  TQorgSystem& system = System();
  const auto [first, last] = TargetRange(line);
  const int32_t operation = line.GetParam(3);
  for (int32_t id = first; id <= last; ++id) {
    // Worked out anew for each id, so every variable in a range gets its own random number. It
    // also sees earlier writes: adding variable 1 to variables 1 to 3 holding 5, 1, 1 gives 10,
    // 11, 11. Moving this out of the loop would change both.
    int64_t operand = VariableOperand(frame, line);
    // A zero divisor counts as 1, so division leaves the variable as it was and the remainder
    // becomes 0. Combine relies on this.
    if (operation >= 4 && operand == 0) operand = 1;
    const int64_t result = Combine(system.GetVariable(id), operand, operation);
    // Clamped before the cast: 5000000 times 3 is stored as 9999999.
    system.SetVariable(id, static_cast<int32_t>(std::clamp(result, -VariableLimit, VariableLimit)));
  }
  RefreshEventPages();
}

void TQorgBaseScripter::CmdSetTimer(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgPartyInfo& party = PartyInfo();
  // Any nonzero parameter means the second timer, so nothing but 0 or 1 reaches the party.
  const int timer = line.GetParam(5) == 0 ? 0 : 1;
  switch (line.GetParam(0)) {
  case 0:
    party.SetTimer(timer, Operand(line.GetParam(1), line.GetParam(2)));
    break;
  case 1:
    party.StartTimer(timer, line.GetParam(3) != 0, line.GetParam(4) != 0);
    break;
  case 2:
    party.StopTimer(timer);
    break;
  default:
    break;
  }
  RefreshEventPages();
}

void TQorgBaseScripter::CmdChangeGold(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgPartyInfo& party = PartyInfo();
  const int32_t amount = Operand(line.GetParam(1), line.GetParam(2));
  if (line.GetParam(0) == 0)
    party.AddGold(amount);
  else if (line.GetParam(0) == 1)
    party.PayGold(amount);
}

void TQorgBaseScripter::CmdChangeItems(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgPartyInfo& party = PartyInfo();
  const int32_t item = Operand(line.GetParam(1), line.GetParam(2));
  const int32_t count = Operand(line.GetParam(3), line.GetParam(4));
  if (line.GetParam(0) == 0 || line.GetParam(0) == 1) {
    // Id 0 is no item: adding or removing it does nothing.
    if (item != 0) DBItem->GetByID(item);
    if (line.GetParam(0) == 0)
      party.AddItems(item, count);
    else
      party.RemoveItems(item, count);
  }
  RefreshEventPages();
}

// Adds or removes a hero. In battle the ready queue holds places in the party, which a removal
// shifts, so it is first saved as hero ids and afterwards written back as the new places.
void TQorgBaseScripter::CmdChangeParty(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgPartyInfo& party = PartyInfo();
  const int32_t heroId = Operand(line.GetParam(1), line.GetParam(2));
  const bool inBattle = System().Scene == scBattle;
  const bool changes = line.GetParam(0) == 0 || line.GetParam(0) == 1;
  // The ready queue by hero id, so that it outlives the members' new places.
  constexpr int ReadySlots = 5;
  // The last entry is never filled from the battle and stays -1, so the pass that restores the
  // queue always ends by writing an end mark.
  std::array<int32_t, ReadySlots> ready{};
  ready.fill(-1);
  if (inBattle)
    for (int slot = 0; slot < ReadySlots - 1; ++slot) {
      const int32_t index = BattleServices->GetReadyHero(slot);
      // An empty slot, or a place beyond the party, keeps the -1 set above.
      if (index >= 0 && index < party.MemberCount)
        ready[static_cast<size_t>(slot)] = party.GetMemberId(index);
    }
  // Compared with the count after the command to tell whether the party really grew or shrank.
  const int before = party.MemberCount;
  if (changes) {
    if (heroId != 0) QorgPlayer->GetByID(heroId);
    if (line.GetParam(0) == 0) {
      party.AddMember(heroId);
      // A refused member must not cost the last hero its battle set-up.
      if (inBattle && party.MemberCount > before) QorgPlayer->Relayout();
    } else {
      party.RemoveMember(heroId);
    }
  }
  QorgParty->RefreshSprite();
  RefreshEventPages();
  // The party may have just lost its last member able to go on, but only the field is asked to
  // check for that here.
  if (System().Scene == scField) FieldServices->CheckGameOver();
  if (!inBattle || !changes) return;
  TBattleServices& battle = *BattleServices;
  if (party.MemberCount < before) {
    int at = 0;
    // Closes the gaps. With heroes 3, 7, 5 queued and 7 removed from a party that is now 3, 5,
    // slot 0 gets place 0, slot 1 is marked empty and then overwritten with place 1, and slot 2 is
    // left at -1.
    for (int32_t id : ready) {
      int index = 0;
      while (index < party.MemberCount && party.GetMemberId(index) != id) ++index;
      if (id >= 0 && index < party.MemberCount) {
        battle.SetReadyHero(at++, index);
      } else {
        // The position does not advance, so the next hero found takes this slot.
        battle.SetReadyHero(at, -1);
      }
    }
  }
  battle.ReopenStatusWindow();
}
