// The battle scene on the fixture game with a database made for the action tests: two heroes
// with flat stat curves, a troop of two monsters, conditions, an attribute, skills, items and
// one battle animation. The scene is current, the troop placed, nothing queued.
#pragma once

#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_Attrib.h"
#include "data/QD_Item.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "platform/Random.h"
#include "scenes/BattleSceneSupport.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <memory>

// Condition ids of the fixture database.
enum : int32_t {
  Death = 1,
  Poison = 2, // 10 % of max HP + 5 per turn, priority 20
  Sleep = 3,  // cannot act, ends after a turn with 50 %, priority 30
  Mirror = 4, // reflects skills, priority 5
  Veil = 5,   // evades every normal attack
  Stone = 6,  // cannot act and never recovers, priority 90
};
// Attribute 1 is magical fire: rates 200, 150, 100, 50, 0 for ranks A..E.
inline constexpr int32_t Fire = 1;

// Sets entry id of a per-id byte set, growing it with fill.
inline void SetEntry(TIdByteSet& set, int32_t id, uint8_t value, uint8_t fill = 0) {
  if (set.Count < id) set.SetCount(id, fill);
  set.Bytes[static_cast<size_t>(id - 1)] = value;
}

class TBattleActionTest : public TBattleSceneBase {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    BuildDatabase();
    QorgPlayer->ResetHeroes();
    QorgPartyInfo->AddMember(2);
    InstallBattle(1);
    QorgMonster->SetupBattle(1);
    for (int i = 0; i < 2; ++i) {
      Hero(i).HP = 500;
      Hero(i).SP = 100;
      Hero(i).Row = brFront;
    }
    RandSeed(1);
  }

  static TQorgMonsterItem& Monster(int index) { return *QorgMonster->GetItem(index); }
  static TQorStatusItem& Condition(int32_t id) { return *DBStatus->GetByID(id); }
  static TQorSkillItem& Skill(int32_t id) { return *DBSkill->GetByID(id); }
  static TQorItemItem& Item(int32_t id) { return *DBItem->GetByID(id); }
  static TQorMonsterItem& MonsterRecord(int32_t id) { return *DBMonster->GetByID(id); }

private:
  static void BuildDatabase() {
    for (int32_t id : {1, 2}) {
      const int32_t stats[StatKindCount] = {500, 100, 100, 100, 50, 50};
      for (int kind = 0; kind < StatKindCount; ++kind) SetHeroStat(id, kind, stats[kind]);
      DBPlayer->GetByID(id)->CriticalHits = 0;
    }

    DBStatus->Reset(6);
    TQorStatusItem& poison = Condition(Poison);
    poison.Name = "Poison";
    poison.Priority = 20;
    poison.HPEffectMode = 0;
    poison.HPPercentPerTurn = 10;
    poison.HPFixedPerTurn = 5;
    poison.SPEffectMode = 2;
    poison.RecoveryChance = 0;
    TQorStatusItem& sleep = Condition(Sleep);
    sleep.Name = "Sleep";
    sleep.Priority = 30;
    sleep.Restriction = crCannotAct;
    sleep.MinTurns = 1;
    sleep.RecoveryChance = 50;
    sleep.DamageReleaseChance = 100;
    TQorStatusItem& mirror = Condition(Mirror);
    mirror.Name = "Mirror";
    mirror.Priority = 5;
    mirror.Reflect = 1;
    TQorStatusItem& veil = Condition(Veil);
    veil.Name = "Veil";
    veil.Priority = 5;
    veil.EvadeAll = 1;
    TQorStatusItem& stone = Condition(Stone);
    stone.Name = "Stone";
    stone.Priority = 90;
    stone.Restriction = crCannotAct;
    stone.RecoveryChance = 0;
    for (int32_t id = 2; id <= 6; ++id) {
      Condition(id).HPEffectMode = id == Poison ? 0 : 2;
      Condition(id).SPEffectMode = 2;
      Condition(id).HitRateLimit = 100;
    }

    DBAttrib->Reset(1);
    TQorAttribItem& fire = *DBAttrib->GetByID(Fire);
    fire.Kind = 1;
    fire.Rate = {200, 150, 100, 50, 0};

    DBAnimation->Reset(1);

    DBMonster->Reset(2);
    DBMonGroup->Reset(1);
    const int32_t monsterStats[2][6] = {{300, 50, 200, 40, 20, 50}, {300, 50, 200, 80, 20, 50}};
    for (int32_t id : {1, 2}) {
      TQorMonsterItem& m = MonsterRecord(id);
      m.Name = id == 1 ? "Slime" : "Bat";
      const int32_t* s = monsterStats[id - 1];
      m.MaxHP = s[0];
      m.MaxSP = s[1];
      m.Attack = s[2];
      m.Defense = s[3];
      m.Spirit = s[4];
      m.Agility = s[5];
      TQorMonGroupMonsterItem& member = *DBMonGroup->GetByID(1)->Members.Append();
      member.MonsterID = id;
      member.X = 60 + 60 * id;
      member.Y = 120;
    }

    DBSkill->Reset(6);
    DBItem->Reset(6);
  }
};
