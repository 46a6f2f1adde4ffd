// The commands on heroes (experience, levels, stats, skills, equipment, HP, SP, conditions,
// recovery, simulated attacks, classes and battle commands; names, titles, sprites and faces),
// the vehicles' sprites and the game's overrides of the system music, sounds, graphic and
// transitions.
#include "state/QGD_Scripter.h"

#include "data/DataBaseObj.h"
#include "data/QD_System.h"
#include "platform/Random.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"

#include <algorithm>

namespace {

TQorgPlayerItem& Hero(int32_t heroId) {
  return *QorgPlayer->GetByID(heroId);
}

// Amounts beyond what any stat, level or experience can hold change nothing more, so they are
// cut to a bound that keeps the heroes' arithmetic within 32 bits.
int32_t Bounded(int32_t amount, int32_t bound) {
  // The sign is kept: with a bound of 99, 500 becomes 99 and -500 becomes -99. The bound must not
  // be negative, since std::clamp needs its low end at or below its high end.
  return std::clamp(amount, -bound, bound);
}

constexpr int32_t AmountBound = 9999999;
constexpr int32_t LevelBound = 99;
// Slots run from 0 to EquipSlotCount - 1, so the number just past the last one is free to mean all
// of them.
constexpr int32_t SlotCountAll = EquipSlotCount;

} // namespace

void TQorgBaseScripter::CmdChangeExp(TQorgScriptData&, const TQorEventScriptLine& line) {
  // The operand is resolved once, before any hero is visited, so each hero gets the same amount.
  const int32_t amount = Bounded(Operand(line.GetParam(3), line.GetParam(4)), AmountBound);
  ExecuteHeroCommand(line, [&](int32_t heroId) {
    // Parameter 2 picks the direction: 0 gains, 1 loses, and other values change nothing.
    // Parameter 5 matters only for a gain.
    if (line.GetParam(2) == 0)
      Hero(heroId).GainExp(amount, line.GetParam(5) != 0);
    else if (line.GetParam(2) == 1)
      Hero(heroId).LoseExp(amount);
  });
}

void TQorgBaseScripter::CmdChangeLevel(TQorgScriptData&, const TQorEventScriptLine& line) {
  const int32_t levels = Bounded(Operand(line.GetParam(3), line.GetParam(4)), LevelBound);
  ExecuteHeroCommand(line, [&](int32_t heroId) {
    if (line.GetParam(2) == 0)
      Hero(heroId).GainLevels(levels, line.GetParam(5) != 0);
    else if (line.GetParam(2) == 1)
      Hero(heroId).LoseLevels(levels);
  });
}

void TQorgBaseScripter::CmdChangeStats(TQorgScriptData&, const TQorEventScriptLine& line) {
  // The operand sits one parameter later than in the experience and level commands, because
  // parameter 3 selects the stat.
  const int32_t amount = Bounded(Operand(line.GetParam(4), line.GetParam(5)), AmountBound);
  ExecuteHeroCommand(line, [&](int32_t heroId) {
    if (line.GetParam(2) == 0)
      Hero(heroId).ChangeStatModifier(line.GetParam(3), amount);
    else if (line.GetParam(2) == 1)
      Hero(heroId).ReduceStatModifier(line.GetParam(3), amount);
  });
}

void TQorgBaseScripter::CmdChangeSkills(TQorgScriptData&, const TQorEventScriptLine& line) {
  // This is an id rather than an amount, so it is not bounded; cutting it would silently turn it
  // into another skill.
  const int32_t skill = Operand(line.GetParam(3), line.GetParam(4));
  ExecuteHeroCommand(line, [&](int32_t heroId) {
    if (line.GetParam(2) == 0)
      Hero(heroId).LearnSkill(skill);
    else if (line.GetParam(2) == 1)
      Hero(heroId).ForgetSkill(skill);
  });
}

void TQorgBaseScripter::CmdChangeEquipment(TQorgScriptData&, const TQorEventScriptLine& line) {
  ExecuteHeroCommand(line, [&](int32_t heroId) {
    TQorgPlayerItem& hero = Hero(heroId);
    if (line.GetParam(2) == 0) {
      const int32_t itemId = Operand(line.GetParam(3), line.GetParam(4));
      // This leaves only the callback, so the hero keeps the present equipment and the battle
      // graphics are not reloaded.
      if (itemId == 0) return;
      const TQorItemItem& item = *DBItem->GetByID(itemId);
      int slot = item.GetEquipSlot();
      // A one-handed weapon goes into a two-weapon hero's free second hand.
      const int32_t first = hero.GetEquipment(esWeapon);
      // A first weapon must already be held and the shield slot must be empty; otherwise the item
      // goes to its own slot. For a two-weapon hero with one one-handed sword, a second such sword
      // lands in esShield, and a third goes back to the slot the item names.
      if (item.IsWeapon() && hero.TwoWeapons != 0 && first != 0 &&
          hero.GetEquipment(esShield) == 0 && !item.IsTwoHandedWeapon()) {
        // The held item is checked too, because a two-handed weapon in the first hand leaves no
        // second hand free even though the shield slot reads 0.
        const TQorItemItem& held = *DBItem->GetByID(first);
        if (held.IsWeapon() && !held.IsTwoHandedWeapon()) slot = esShield;
      }
      hero.Equip(slot, itemId);
    } else if (line.GetParam(2) == 1) {
      const int32_t slot = line.GetParam(3);
      // Parameter 3 is a slot here, while in the equip branch it is part of the operand that gives
      // the item id.
      if (slot == SlotCountAll)
        for (int s = 0; s < EquipSlotCount; ++s) hero.Unequip(s);
      else
        hero.Unequip(slot);
    }
    // Only a battle needs the graphics below, and the check comes after the change so that they
    // reflect the new equipment.
    if (System().Scene != scBattle) return;
    const int32_t weapon = hero.GetEquipment(esWeapon), second = hero.GetEquipment(esShield);
    // The second slot can hold a shield as well as a weapon, so its item is looked up, and only
    // when the slot is filled. A hero left with no weapon in either hand gets no reload.
    if (weapon != 0 || (second != 0 && DBItem->GetByID(second)->IsWeapon()))
      hero.LoadBattleGraphics();
  });
}

void TQorgBaseScripter::CmdChangeHP(TQorgScriptData&, const TQorEventScriptLine& line) {
  const int32_t amount = Bounded(Operand(line.GetParam(3), line.GetParam(4)), AmountBound);
  ExecuteHeroCommand(line, [&](int32_t heroId) {
    // Parameter 5 is passed on only when HP is deducted, the counterpart of parameter 4 in the
    // command on a monster's HP.
    if (line.GetParam(2) == 0)
      Hero(heroId).GainHP(amount);
    else if (line.GetParam(2) == 1)
      Hero(heroId).DeductHP(amount, line.GetParam(5) != 0);
  });
}

void TQorgBaseScripter::CmdChangeSP(TQorgScriptData&, const TQorEventScriptLine& line) {
  const int32_t amount = Bounded(Operand(line.GetParam(3), line.GetParam(4)), AmountBound);
  ExecuteHeroCommand(line, [&](int32_t heroId) {
    if (line.GetParam(2) == 0)
      Hero(heroId).GainSP(amount);
    else if (line.GetParam(2) == 1)
      Hero(heroId).LoseSP(amount);
  });
}

void TQorgBaseScripter::CmdChangeCondition(TQorgScriptData&, const TQorEventScriptLine& line) {
  ExecuteHeroCommand(line, [&](int32_t heroId) {
    // Parameter 3 is used directly as the condition id, so unlike a skill it cannot come from an
    // operand.
    if (line.GetParam(2) == 0)
      Hero(heroId).AddCondition(line.GetParam(3));
    else if (line.GetParam(2) == 1)
      Hero(heroId).RemoveCondition(line.GetParam(3));
  });
}

void TQorgBaseScripter::CmdFullHeal(TQorgScriptData&, const TQorEventScriptLine& line) {
  ExecuteHeroCommand(line, [&](int32_t heroId) { Hero(heroId).RecoverAll(); });
}

void TQorgBaseScripter::CmdSimulatedAttack(TQorgScriptData&, const TQorEventScriptLine& line) {
  // The factors are held in 64 bits so that multiplying them by a hero's stats cannot overflow
  // before the division.
  const int64_t power = line.GetParam(2), defenceFactor = line.GetParam(3);
  const int64_t spiritFactor = line.GetParam(4), variance = line.GetParam(5);
  ExecuteHeroCommand(line, [&](int32_t heroId) {
    TQorgPlayerItem& hero = Hero(heroId);
    // Each product is divided on its own and truncated. Power 100, defence factor 100 against
    // defence 80 and spirit factor 50 against spirit 64 give 100 - 20 - 4 = 76. A strong defence
    // can push the result below zero, which the clamp turns into 0.
    int64_t damage =
        power - defenceFactor * hero.GetDefense() / 400 - spiritFactor * hero.GetSpirit() / 800;
    // More damage than any HP is cut, so that the variance draw fits the generator.
    damage = std::clamp<int64_t>(damage, 0, AmountBound);
    if (variance > 0) {
      // Damage 76 with variance 4 gives a spread of 304 / 10 = 30, and taking off half of it, 15,
      // places the draw around the base damage. The spread is at least 1, so even a damage of 0 is
      // subject to a draw.
      const int64_t spread = std::clamp<int64_t>(damage * variance / 10, 1, AmountBound);
      damage += R(static_cast<int>(spread + 1)) - spread / 2;
    }
    // Only the low byte of parameter 6 counts as the flag. The variable gets the computed damage
    // before HP is taken, not the HP actually lost, and with several heroes it ends up holding the
    // last one's figure.
    if ((line.GetParam(6) & 0xFF) != 0)
      System().SetVariable(line.GetParam(7), static_cast<int32_t>(damage));
    hero.LoseHP(static_cast<int32_t>(damage), true);
  });
}

void TQorgBaseScripter::CmdChangeJob(TQorgScriptData&, const TQorEventScriptLine& line) {
  ExecuteHeroCommand(line, [&](int32_t heroId) {
    Hero(heroId).ChangeJob(line.GetParam(2), line.GetParam(3), line.GetParam(4), line.GetParam(5),
                           line.GetParam(6) != 0);
  });
}

void TQorgBaseScripter::CmdChangeBattleCommand(TQorgScriptData&, const TQorEventScriptLine& line) {
  ExecuteHeroCommand(line, [&](int32_t heroId) {
    Hero(heroId).ChangeBattleCommand(line.GetParam(2), line.GetParam(3) != 0);
  });
}

void TQorgBaseScripter::CmdSetHeroName(TQorgScriptData&, const TQorEventScriptLine& line) {
  // Parameter 0 is a hero id here, so the command reaches exactly one hero and does not go through
  // ExecuteHeroCommand.
  Hero(line.GetParam(0)).SetName(line.Text);
}

void TQorgBaseScripter::CmdSetHeroTitle(TQorgScriptData&, const TQorEventScriptLine& line) {
  Hero(line.GetParam(0)).SetTitle(line.Text);
}

void TQorgBaseScripter::CmdSetHeroSprite(TQorgScriptData&, const TQorEventScriptLine& line) {
  Hero(line.GetParam(0)).SetSprite(line.Text, line.GetParam(1), line.GetParam(2) != 0);
  // The refresh follows the change so that the party's sprite is taken from the hero's new one.
  QorgParty->RefreshSprite();
}

void TQorgBaseScripter::CmdSetHeroFace(TQorgScriptData&, const TQorEventScriptLine& line) {
  const int32_t heroId = line.GetParam(0);
  Hero(heroId).SetFace(line.Text, line.GetParam(1));
  TQorgPartyInfo& party = *QorgPartyInfo;
  // The face is set on the hero first and then reloaded for the party place the hero holds. A hero
  // outside the party keeps the new face with nothing to reload.
  for (int i = 0; i < party.MemberCount; ++i)
    if (party.GetMemberId(i) == heroId) party.LoadFace(i);
}

void TQorgBaseScripter::CmdSetVehicleSprite(TQorgScriptData&, const TQorEventScriptLine& line) {
  if (line.GetParam(0) < 0 || line.GetParam(0) > 2) return;
  // The range check above lets 0, 1 and 2 through, and adding vhBoat turns them into three
  // consecutive vehicle kinds, so those enum values must stay adjacent.
  TQorgShip& vehicle = *VehicleOfKind(line.GetParam(0) + vhBoat);
  vehicle.SetSprite(line.Text, line.GetParam(1));
  vehicle.RefreshSprite();
}

void TQorgBaseScripter::CmdSetSystemMusic(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorMusic music;
  music.FileName = line.Text;
  music.FadeIn = line.GetParam(1);
  music.Volume = line.GetParam(2);
  music.Tempo = line.GetParam(3);
  music.Balance = line.GetParam(4);
  TQorgSystem& system = System();
  // Parameter 0 selects which system music is replaced, from 0 to 6; any other number leaves them
  // all as they were.
  switch (line.GetParam(0)) {
  case 0:
    system.SetBattleMusic(music);
    break;
  case 1:
    system.SetVictoryMusic(music);
    break;
  case 2:
    system.SetInnMusic(music);
    break;
  case 3:
    system.SetBoatMusic(music);
    break;
  case 4:
    system.SetShipMusic(music);
    break;
  case 5:
    system.SetAirshipMusic(music);
    break;
  case 6:
    system.SetGameOverMusic(music);
    break;
  default:
    break;
  }
}

void TQorgBaseScripter::CmdSetSystemSound(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorSound sound;
  sound.FileName = line.Text;
  sound.Volume = line.GetParam(1);
  sound.Tempo = line.GetParam(2);
  sound.Balance = line.GetParam(3);
  TQorgSystem& system = System();
  using TSetter = void (TQorgSystem::*)(const TQorSound&);
  // The position in this table is the number that event lines carry in parameter 0, 0 for the
  // cursor up to 11 for item use. Reordering entries would make existing events change the wrong
  // sound; new ones belong at the end.
  static constexpr TSetter Setters[] = {
      &TQorgSystem::SetCursorSound,          &TQorgSystem::SetDecisionSound,
      &TQorgSystem::SetCancelSound,          &TQorgSystem::SetBuzzerSound,
      &TQorgSystem::SetBattleStartSound,     &TQorgSystem::SetEscapeSound,
      &TQorgSystem::SetMonsterAttackSound,   &TQorgSystem::SetMonsterDamageSound,
      &TQorgSystem::SetHeroDamageSound,      &TQorgSystem::SetEvasionSound,
      &TQorgSystem::SetMonsterDefeatedSound, &TQorgSystem::SetItemUseSound,
  };
  const int32_t slot = line.GetParam(0);
  // Both ends are checked because a member pointer read from outside the table must not be called;
  // such a slot is ignored.
  if (slot >= 0 && slot < static_cast<int32_t>(std::size(Setters))) (system.*Setters[slot])(sound);
}

void TQorgBaseScripter::CmdSetSystemGraphic(TQorgScriptData&, const TQorEventScriptLine& line) {
  System().SetSystemGraphic(line.Text, line.GetParam(0), line.GetParam(1));
}

void TQorgBaseScripter::CmdSetTransition(TQorgScriptData&, const TQorEventScriptLine& line) {
  TQorgSystem& system = System();
  using TSetter = void (TQorgSystem::*)(uint8_t);
  // Erase and show setters alternate, so even slots erase and odd ones show: 2 and 3 are the pair
  // for the start of a battle. This order too is fixed by the event lines.
  static constexpr TSetter Setters[] = {
      &TQorgSystem::SetTransferEraseTransition,    &TQorgSystem::SetTransferShowTransition,
      &TQorgSystem::SetBattleStartEraseTransition, &TQorgSystem::SetBattleStartShowTransition,
      &TQorgSystem::SetBattleEndEraseTransition,   &TQorgSystem::SetBattleEndShowTransition,
  };
  const int32_t slot = line.GetParam(0);
  if (slot >= 0 && slot < static_cast<int32_t>(std::size(Setters)))
    (system.*Setters[slot])(static_cast<uint8_t>(line.GetParam(1)));
}
