/*
 * Checks a run-time hero and the hero roster against a small database that the fixture rebuilds
 * before each test. A test edits database records through the shared global links, builds a hero
 * on record 1, calls its methods, then compares its fields, the party's inventory, the message
 * pool or the bytes of its save record. Records that feed the starting level, skills or equipment
 * must be edited before the hero is built, while names and experience curves are looked up at the
 * time of the call. A test that sets a shared link to null keeps the pointer and puts it back
 * afterwards.
 */
#include "state/QGD_Player.h"
#include "data/DataBaseObj.h"
#include "graphics/GameWindows.h"
#include "platform/SysUtils.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Screen.h"
#include "support/GameStateFixture.h"
#include "support/RaisesError.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Goes through the game's own WriteVarInt, so an expected record can hold a number too large for
// one byte, such as 600, without spelling out its encoding.
std::string VarInt(uint32_t v) {
  TMemoryStream s;
  WriteVarInt(s, v);
  return s.Bytes();
}

// The party's inventory as item id -> count.
std::map<int32_t, int32_t> Inventory() {
  // As a map, the result compares without regard to slot order, and an item the party no longer
  // holds has no key at all. If an id filled two slots, the later count would replace the earlier
  // one.
  std::map<int32_t, int32_t> items;
  for (int i = 0; i < QorgPartyInfo->InventoryCount; ++i)
    items[QorgPartyInfo->GetItemId(i)] = QorgPartyInfo->GetItemCount(i);
  return items;
}

void AddItems(const std::map<int32_t, int32_t>& items) {
  for (const auto& [id, count] : items) QorgPartyInfo->AddItems(id, count);
}

// Hero 1 "Ann": level 2 of 10, experience curve 300/300/0, max HP 100 + 10 per level.
class PlayerTest : public TGameStateTest {
protected:
  // The base fixture comes first and the tables are emptied before they are sized, because the
  // record pointers taken below must refer to the final records.
  void SetUp() override {
    TGameStateTest::SetUp();
    EmptyDataBase();
    DBPlayer->Reset(2);
    DBItem->Reset(6);
    DBSkill->Reset(4);
    DBJob->Reset(2);
    DBStatus->Reset(3);
    TQorPlayerItem& hero = *DBPlayer->GetByID(1);
    hero.Name = "Ann";
    hero.Title = "Scout";
    hero.InitialLevel = 2;
    hero.MaxLevel = 10;
    hero.ExpBase = 300;
    hero.ExpInflation = 300;
    hero.ExpCorrection = 0;
    // The curves run to 99 although this hero stops at level 10. The starting level 2 gives max HP
    // 120, max SP 22 and attack 32, the base of most numbers below.
    for (int level = 1; level <= 99; ++level) {
      hero.SetStatAtLevel(skMaxHP, level, 100 + 10 * level);
      hero.SetStatAtLevel(skMaxSP, level, 20 + level);
      hero.SetStatAtLevel(skAttack, level, 30 + level);
    }
    // Starting at level 2, the hero knows just skill 3. Skill 1 arrives at level 3 and skill 2 at
    // level 5, so the order of learning differs from the order of ids.
    AddLearning(hero, 1, 3);
    AddLearning(hero, 3, 1);
    AddLearning(hero, 5, 2);
    Item(1, ikWeapon).AttackBonus = 12;
    Item(2, ikWeapon).TwoHanded = 1;
    Item(3, ikShield);
    Item(4, ikArmor);
    Item(5, ikWeapon);
    Item(6, ikHelmet);
    DBSkill->GetByID(1)->Name = "Fire";
    DBSkill->GetByID(2)->Name = "Ice";
  }
  static void AddLearning(TQorPlayerItem& hero, int32_t level, int32_t skill) {
    TQorPlayerLearningItem* entry = hero.Learning.Append();
    entry->Level = level;
    entry->SkillID = skill;
  }
  // Writes the kind on every call, so a caller that wants another field of an existing item has to
  // pass the item's current kind again.
  static TQorItemItem& Item(int32_t id, uint8_t kind) {
    TQorItemItem& item = *DBItem->GetByID(id);
    item.Kind = kind;
    return item;
  }

  TQorMessagePool& Pool() { return *QorMessagePool; }
};

TEST_F(PlayerTest, ExperienceCurve) {
  TQorgPlayerItem hero(1);
  EXPECT_EQ(hero.ExpForLevel(1), 0);
  // Each level adds the base plus a growing inflation part: 300 + 300 = 600 for level 2, then 900
  // more for 1500 and 1200 more for 2700.
  EXPECT_EQ(hero.ExpForLevel(2), 600);
  EXPECT_EQ(hero.ExpForLevel(3), 1500);
  EXPECT_EQ(hero.ExpForLevel(4), 2700);
  EXPECT_EQ(hero.GetMaxLevel(), 10);
  DBPlayer->GetByID(1)->ExpBase = 1000000;
  // The plain sum for level 11 would be 10,000,000 + 300 * 55 = 10,016,500. The result is held at
  // 10,000,000, one above the most experience a hero can have.
  EXPECT_EQ(hero.ExpForLevel(11), 10000000);
  // Level 10 would need 9,000,000 + the inflation part: above the limit from level 11 on.
  EXPECT_EQ(hero.GetMaxLevel(), 10);
  // Level 2 needs 5,000,300, which is still reachable, but level 3 would need 10,000,900, so the
  // curve stops the hero before the record's own limit of 10.
  DBPlayer->GetByID(1)->ExpBase = 5000000;
  EXPECT_EQ(hero.GetMaxLevel(), 2);
}

TEST_F(PlayerTest, ClearTakesTheDatabaseHero) {
  // Item 2 is two-handed, so the shield given for slot 1 has to be dropped when the hero is built.
  DBPlayer->GetByID(1)->SetInitialEquipment(0, 2);
  DBPlayer->GetByID(1)->SetInitialEquipment(1, 3);
  DBPlayer->GetByID(1)->SetInitialEquipment(2, 6); // a helmet does not fit the armour slot
  TQorgPlayerItem hero(1);
  EXPECT_EQ(hero.GetLevel(), 2);
  EXPECT_EQ(hero.GetExp(), 600);
  EXPECT_EQ(hero.HP, 120);
  EXPECT_EQ(hero.SP, 22);
  EXPECT_EQ(hero.Skills, (std::vector<int32_t>{3}));
  EXPECT_EQ(hero.Equipment, (std::array<int32_t, 5>{2, 0, 0, 0, 0}));
  EXPECT_EQ(hero.GetName(), "Ann");
  EXPECT_EQ(hero.GetBattleCommand(0), DBPlayer->GetByID(1)->GetBattleCommand(0));
}

TEST_F(PlayerTest, NamesAndLooksFollowTheDatabase) {
  TQorgPlayerItem hero(1);
  hero.SetName("Bea");
  EXPECT_EQ(hero.GetName(), "Bea");
  // Setting the name the database already has stores the DatabaseText marker instead of a copy.
  // That is why the later change to "Anna" shows through.
  hero.SetName("Ann");
  EXPECT_EQ(hero.Name, DatabaseText);
  DBPlayer->GetByID(1)->Name = "Anna";
  EXPECT_EQ(hero.GetName(), "Anna");
  hero.SetTitle("Scout");
  EXPECT_EQ(hero.GetTitle(), "Scout");
  EXPECT_EQ(hero.Title, DatabaseText);

  DBPlayer->GetByID(1)->SpriteName = "hero";
  DBPlayer->GetByID(1)->SpriteTransparent = 1;
  EXPECT_EQ(hero.GetSpriteTransparency(), 3);
  hero.SetSprite("ghost", 2, false);
  EXPECT_EQ(hero.GetSpriteName(), "ghost");
  EXPECT_EQ(hero.GetSpriteIndex(), 2);
  EXPECT_EQ(hero.GetSpriteTransparency(), 0);
  // The name and index together match the database's sprite, so the hero's own sprite name is
  // emptied and the database is followed again.
  hero.SetSprite("hero", DBPlayer->GetByID(1)->SpriteIndex, true);
  EXPECT_TRUE(hero.SpriteName.empty());
  hero.SetFace("face", 4);
  EXPECT_EQ(hero.GetFaceIndex(), 4);
  DBPlayer->GetByID(1)->BattleSet = 7;
  EXPECT_EQ(hero.GetBattleGraphicSet(), 7);
  hero.SetBattleGraphicSet(2);
  EXPECT_EQ(hero.GetBattleGraphicSet(), 2);
}

TEST_F(PlayerTest, StatsFromCurvesModifiersAndEquipment) {
  TQorgPlayerItem hero(1);
  // SetEquipment writes the slot directly, so the party needs no such item in its inventory.
  // Equip, used in later tests, moves the item out of it.
  hero.SetEquipment(0, 1);
  EXPECT_EQ(hero.GetBaseAttack(), 32 + 12);
  hero.AttackModifier = 2000;
  // 44 + 2000 is cut to 999. Below, 120 - 500 is raised to 1, so max HP cannot reach zero.
  EXPECT_EQ(hero.GetBaseAttack(), 999);
  hero.MaxHPModifier = -500;
  EXPECT_EQ(hero.GetMaxHP(), 1);
  hero.MaxSPModifier = 5000;
  EXPECT_EQ(hero.GetMaxSP(), 999);
  hero.AttackModifier = 0;
  // The striking hand is slot 1, which holds nothing: the weapon in slot 0 does not count.
  hero.CurrentHand = 1;
  EXPECT_EQ(hero.GetHandAttack(), 32);
  hero.CurrentHand = 0;
  hero.AttackBonus = 3;
  // Level curve 32, weapon 12 and the temporary bonus 3 make 47.
  EXPECT_EQ(hero.GetHandAttack(), 47);
}

TEST_F(PlayerTest, AttributeRankRisesOnceFromArmour) {
  DBAttrib->Reset(2);
  TQorgPlayerItem hero(1);
  // Byte 0 stands for attribute 1. Shield, armour and helmet all carry it, so a rise counted per
  // piece would show as more than one step.
  for (int32_t id : {3, 4, 6}) {
    Item(id, DBItem->GetByID(id)->Kind).SetAttributeCount(1);
    DBItem->GetByID(id)->Attributes.Bytes[0] = 1;
  }
  hero.SetEquipment(1, 3);
  hero.SetEquipment(2, 4);
  hero.SetEquipment(3, 6);
  // Attribute 2, which no piece carries, shows the unraised rank 2. Attribute 1 is one step
  // higher, not three.
  EXPECT_EQ(hero.GetAttributeRank(1), 3);
  EXPECT_EQ(hero.GetAttributeRank(2), 2);
  DBPlayer->GetByID(1)->SetAttributeRankCount(1);
  DBPlayer->GetByID(1)->AttributeRanks.Bytes[0] = 4;
  // The three pieces are still worn, yet a database rank of 4 stays 4 instead of becoming 5.
  EXPECT_EQ(hero.GetAttributeRank(1), 4);
}

TEST_F(PlayerTest, EquipmentRules) {
  TQorgPlayerItem hero(1);
  AddItems({{2, 1}, {3, 1}, {5, 1}});
  // Item 5 is a weapon, which slot 1 refuses until TwoWeapons is set. Item 99 does not exist and
  // gives false instead of an error.
  EXPECT_FALSE(hero.CanEquip(1, 5));
  EXPECT_TRUE(hero.CanEquip(1, 3));
  EXPECT_FALSE(hero.CanEquip(0, 99));
  // Items 2 and 5 fit, and the third entry is the closing 0 that stands for wearing nothing.
  EXPECT_EQ(hero.CountEquippable(0), 3);
  EXPECT_EQ(hero.GetEquippable(0, 1), 5);
  EXPECT_EQ(hero.GetEquippable(0, 2), 0);

  hero.Equip(1, 3);
  EXPECT_EQ(hero.GetEquipment(1), 3);
  // A two-handed weapon empties the shield slot, and the shield goes back to the inventory while
  // item 2 leaves it.
  hero.Equip(0, 2);
  EXPECT_EQ(hero.Equipment, (std::array<int32_t, 5>{2, 0, 0, 0, 0}));
  EXPECT_EQ(Inventory(), (std::map<int32_t, int32_t>{{3, 1}, {5, 1}}));

  DBItem->GetByID(2)->Cursed = 1;
  // Wearing the shield would push out the two-handed weapon, which is cursed and cannot come off.
  // The whole call then does nothing, and the shield stays in the inventory.
  hero.Equip(1, 3);
  EXPECT_EQ(hero.Equipment, (std::array<int32_t, 5>{2, 0, 0, 0, 0}));
  EXPECT_EQ(Inventory().count(3), 1u);

  hero.TwoWeapons = 1;
  EXPECT_TRUE(hero.CanEquip(1, 5));
  EXPECT_FALSE(hero.CanEquip(1, 3));
  // With the entry for hero 1 at zero the item is barred for this hero, even though TwoWeapons
  // still admits weapons in slot 1.
  DBItem->GetByID(5)->HeroUsable.SetCount(1, 0);
  EXPECT_FALSE(hero.CanEquip(1, 5));

  // Unlike Equip, the direct setter asks neither CanEquip nor the curse: the shield goes in and
  // the two-handed weapon in slot 0 is cleared.
  hero.SetEquipment(1, 3);
  EXPECT_EQ(hero.Equipment[0], 0);
}

TEST_F(PlayerTest, ArmourBoundConditions) {
  TQorItemItem& armour = *DBItem->GetByID(4);
  armour.ConditionMode = 1;
  armour.SetConditionCount(2);
  // Byte 1 stands for condition 2.
  armour.Conditions.Bytes[1] = 1;
  DBStatus->GetByID(2)->Persistence = 1;
  TQorgPlayerItem hero(1);
  AddItems({{4, 1}});
  hero.Equip(2, 4);
  EXPECT_EQ(hero.GetConditionTurns(2), 1);
  // While the armour is worn, neither removing the condition nor a full recovery lifts it. Taking
  // the armour off ends the condition and returns the item.
  hero.RemoveCondition(2);
  EXPECT_EQ(hero.GetConditionTurns(2), 1);
  hero.RecoverAll();
  EXPECT_EQ(hero.GetConditionTurns(2), 1);
  hero.Unequip(2);
  EXPECT_EQ(hero.GetConditionTurns(2), 0);
  EXPECT_EQ(Inventory()[4], 1);
}

TEST_F(PlayerTest, SkillsStayAscending) {
  TQorgPlayerItem hero(1);
  // The hero starts with skill 3. Learning 4 twice leaves one entry, and 1 is put in front, so the
  // list never depends on the order of learning.
  hero.LearnSkill(4);
  hero.LearnSkill(1);
  hero.LearnSkill(4);
  EXPECT_EQ(hero.Skills, (std::vector<int32_t>{1, 3, 4}));
  hero.ForgetSkill(3);
  EXPECT_EQ(hero.GetSkill(1), 4);
  // An index outside the list, negative or past the end, gives 0.
  EXPECT_EQ(hero.GetSkill(2), 0);
  EXPECT_EQ(hero.GetSkill(-1), 0);
  EXPECT_TRUE(hero.HasSkill(1));
}

TEST_F(PlayerTest, SaveRecordBytesBothWays) {
  TQorgPlayerItem hero(1);
  hero.SetName("Bo");
  hero.SetEquipment(0, 1);
  hero.Row = 1;
  hero.SetConditionTurns(2, 3);
  // Seven commands of four bytes each, all -1 until a command is changed.
  const std::string commands = Repeat(28, '\xff');
  // Numbers are little-endian. Chunk 51 counts the skills listed in chunk 52, and chunk 61 holds
  // five 16-bit slots. HP 120 is 78 hex and SP 22 is 16 hex. Chunk 82 has one 16-bit turn count
  // per condition, so the 3 for condition 2 sits in its second pair. A zero byte ends the record.
  const std::string expected =
      Chunk(1, "Bo") + Chunk(2, "\001") + Chunk(31, "\x02") + Chunk(32, VarInt(600)) +
      Chunk(33, std::string(1, '\0')) + Chunk(34, std::string(1, '\0')) + Chunk(51, "\x01") +
      Chunk(52, Bytes("03 00")) + Chunk(61, Bytes("01 00 00 00 00 00 00 00 00 00")) +
      Chunk(71, "\x78") + Chunk(72, "\x16") + Chunk(80, commands) + Chunk(81, "\x03") +
      Chunk(82, Bytes("00 00 03 00 00 00")) + Chunk(91, "\x01") + std::string(1, '\0');
  EXPECT_EQ(WriteRecord(hero), expected);

  TQorgPlayerItem loaded(1);
  ReadRecord(loaded, expected);
  EXPECT_EQ(loaded.GetName(), "Bo");
  EXPECT_EQ(loaded.Equipment[0], 1);
  EXPECT_EQ(loaded.Skills, (std::vector<int32_t>{3}));
  EXPECT_EQ(loaded.GetConditionTurns(2), 3);
  EXPECT_EQ(loaded.Row, 1);
  EXPECT_EQ(loaded.BattleCommands[0], -1);
  EXPECT_EQ(WriteRecord(loaded), expected);

  // A fixed block of the wrong size keeps the cleared value, here the initial weapon.
  DBPlayer->GetByID(1)->SetInitialEquipment(0, 5);
  // Chunk 52 holds two ids but chunk 51 says one, so only skill 4 is taken. The name falls back to
  // "Ann" because reading clears the hero first and this record has no chunk 1.
  ReadRecord(loaded, Chunk(61, Bytes("02 00 00 00")) + Chunk(51, "\x01") +
                         Chunk(52, Bytes("04 00 01 00")) + std::string(1, '\0'));
  EXPECT_EQ(loaded.Equipment[0], 5);
  EXPECT_EQ(loaded.Skills, (std::vector<int32_t>{4}));
  EXPECT_EQ(loaded.GetName(), "Ann");

  // After a whole block, one of the wrong size is skipped and the whole one's value stays.
  std::string command = commands;
  command.replace(0, 4, Bytes("07 00 00 00"));
  ReadRecord(loaded, Chunk(61, Bytes("02 00 00 00 00 00 00 00 00 00")) + Chunk(80, command) +
                         Chunk(61, Bytes("03 00")) + Chunk(80, Bytes("09 00 00 00")) +
                         std::string(1, '\0'));
  EXPECT_EQ(loaded.Equipment[0], 2);
  EXPECT_EQ(loaded.BattleCommands[0], 7);
}

TEST_F(PlayerTest, RosterFillsHeroesTheSaveLacks) {
  TQorgPlayer roster;
  EXPECT_EQ(roster.GetCount(), 2);
  roster.GetByID(1)->SetName("Cy");
  TMemoryStream saved;
  roster.SaveToStream(saved);
  // The database now has one hero more than the saved roster. Loading must keep hero 1 from the
  // save and still create hero 3 from its record.
  DBPlayer->Reset(3);
  DBPlayer->GetByID(1)->Name = "Ann";
  TMemoryStream in(saved.Bytes());
  roster.LoadFromStream(in);
  EXPECT_EQ(roster.GetCount(), 3);
  EXPECT_EQ(roster.GetByID(1)->GetName(), "Cy");
  EXPECT_EQ(roster.GetByIndex(2)->ID, 3);
  EXPECT_TRUE(RaisesError([&] { roster.GetByID(9); },
                          "Event script referenced a hero that does not exist."));
}

TEST_F(PlayerTest, ExperienceAndLevels) {
  TQorgPlayerItem hero(1);
  DBVocabulary->GetTerm(123);
  // 600 + 1000 = 1600 passes the 1500 for level 3 but not the 2700 for level 4. That gives one
  // level line, one skill line and an empty closing line.
  hero.GainExp(1000, true);
  EXPECT_EQ(hero.GetLevel(), 3);
  EXPECT_EQ(hero.Skills, (std::vector<int32_t>{1, 3}));
  ASSERT_EQ(Pool().GetCount(), 3);
  // An octal escape takes at most three digits, so "\0013\001" is byte 1, the digit 3 for the new
  // level, and byte 1 again.
  EXPECT_EQ(Pool().Lines[0],
            "Ann  " + DBVocabulary->GetTerm(123) + "\0013\001" + DBVocabulary->GetTerm(36));
  EXPECT_EQ(Pool().Lines[1], "Fire" + DBVocabulary->GetTerm(37));
  EXPECT_EQ(Pool().Lines[2], "");

  // The sum of about 2,000,001,600 still fits 32 bits and is then cut to 9,999,999. Level 10 is
  // the hero's limit.
  hero.GainExp(2000000000, false);
  EXPECT_EQ(hero.GetExp(), 9999999);
  EXPECT_EQ(hero.GetLevel(), 10);
  EXPECT_EQ(hero.Skills, (std::vector<int32_t>{1, 2, 3}));
  hero.HP = 5000;
  // Leaves exactly 1500, which still counts as level 3. HP is cut to the new maximum of 130, while
  // skills already learned are kept.
  hero.LoseExp(9999999 - 1500);
  EXPECT_EQ(hero.GetLevel(), 3);
  EXPECT_EQ(hero.HP, 130);
  EXPECT_EQ(hero.Skills.size(), 3u);
  hero.LoseLevels(50);
  EXPECT_EQ(hero.GetLevel(), 1);
  EXPECT_EQ(hero.GetExp(), 0);
  // Raising the level also raises experience to the least that level needs, 2700 for level 4.
  hero.GainLevels(3, false);
  EXPECT_EQ(hero.GetLevel(), 4);
  EXPECT_EQ(hero.GetExp(), 2700);
}

TEST_F(PlayerTest, StatModifiersClamp) {
  TQorgPlayerItem hero(1);
  hero.ChangeStatModifier(skMaxHP, 20000);
  EXPECT_EQ(hero.MaxHPModifier, 9999);
  hero.ChangeStatModifier(skSpirit, -5000);
  EXPECT_EQ(hero.SpiritModifier, -999);
  hero.HP = 5000;
  // Takes the modifier from 9999 back to 0, so max HP is 120 again and current HP must follow it
  // down.
  hero.ReduceStatModifier(skMaxHP, 9999);
  EXPECT_EQ(hero.HP, 120);
}

TEST_F(PlayerTest, ClassChange) {
  TQorJobItem& job = *DBJob->GetByID(1);
  job.ExpBase = 300;
  job.ExpInflation = 300;
  for (int level = 1; level <= 99; ++level) job.SetStatAtLevel(skMaxHP, level, 400 + level);
  TQorJobLearningItem* entry = job.Learning.Append();
  entry->Level = 1;
  entry->SkillID = 4;
  TQorgPlayerItem hero(1);
  hero.SetEquipment(0, 1);
  hero.GainLevels(3, false); // level 5
  hero.MaxHPModifier = 351;  // max HP 150 + 351 = 501

  // The second argument 0 keeps level 5, the third swaps the old skills for those of the class,
  // and the fourth halves the stats: 501 / 2 is cut to 250.
  hero.ChangeJob(1, 0, 1, 1, true);
  EXPECT_EQ(hero.GetLevel(), 5);
  EXPECT_EQ(hero.GetMaxHP(), 250);
  EXPECT_EQ(hero.Skills, (std::vector<int32_t>{4}));
  EXPECT_EQ(hero.Equipment[0], 0);
  // The weapon was put on without touching the inventory, so this one piece comes from the class
  // change taking it off.
  EXPECT_EQ(Inventory()[1], 1);
  ASSERT_GE(Pool().GetCount(), 2);
  EXPECT_EQ(Pool().Lines[0],
            "Ann  " + DBVocabulary->GetTerm(123) + "\0015\001" + DBVocabulary->GetTerm(36));
  EXPECT_EQ(Pool().Lines[1], DBSkill->GetByID(4)->Name + DBVocabulary->GetTerm(37));

  // The same class again keeps skills and equipment.
  Pool().Clear();
  hero.LearnSkill(2);
  hero.ChangeJob(1, 0, 1, 3, true);
  EXPECT_EQ(hero.Skills, (std::vector<int32_t>{2, 4}));
  // Mode 3 takes the class curve at the current level, 400 + 5, and the halved value is gone.
  // Neither level nor skills changed, so no message is due.
  EXPECT_EQ(hero.GetMaxHP(), 405);
  EXPECT_EQ(Pool().GetCount(), 0);

  // Class 0 returns to the hero's own curves. Level 1 gives max HP 100 + 10 = 110, and skill mode
  // 0 keeps the list as it is.
  hero.ChangeJob(0, 1, 0, 2, false);
  EXPECT_EQ(hero.GetLevel(), 1);
  EXPECT_EQ(hero.Skills, (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(hero.GetMaxHP(), 110);
  EXPECT_EQ(hero.CustomCommands, 1);
  EXPECT_THROW(hero.ChangeJob(9, 0, 0, 0, false), Exception);
}

TEST_F(PlayerTest, AClassChangeKeepsTheModifiersInsideTheirLimits) {
  // Curves beyond what the stats hold: the level-1 stats would need modifiers past the limits.
  TQorJobItem& job = *DBJob->GetByID(1);
  for (int level = 1; level <= 99; ++level) {
    job.SetStatAtLevel(skMaxHP, level, level == 1 ? 1 : 20000);
    job.SetStatAtLevel(skAttack, level, level == 1 ? 1 : 2000);
  }
  TQorgPlayerItem hero(1);
  hero.GainLevels(4, false);
  // At level 6, a max HP of 1 would take a modifier of 1 - 20000 = -19999, and an attack of 1
  // would take -1999. Both are cut to their limits.
  hero.ChangeJob(1, 0, 1, 2, false);
  EXPECT_EQ(hero.MaxHPModifier, -9999);
  EXPECT_EQ(hero.AttackModifier, -999);
}

TEST_F(PlayerTest, BattleCommandList) {
  DBBattle->Commands.Reset(8);
  TQorgPlayerItem hero(1);
  // Removing command 0 clears the whole list down to a 0 entry, with -1 in the unused places.
  hero.ChangeBattleCommand(0, false);
  EXPECT_EQ(hero.CustomCommands, 1);
  EXPECT_EQ(hero.BattleCommands, (std::array<int32_t, 7>{0, -1, -1, -1, -1, -1, -1}));
  // The second 3 is a duplicate and 9 is not among the eight commands, so both are ignored. The 0
  // entry stays behind the real commands.
  for (int32_t c : {3, 5, 3, 9}) hero.ChangeBattleCommand(c, true);
  EXPECT_EQ(hero.BattleCommands, (std::array<int32_t, 7>{3, 5, 0, -1, -1, -1, -1}));
  hero.ChangeBattleCommand(3, false);
  EXPECT_EQ(hero.BattleCommands, (std::array<int32_t, 7>{5, 0, -1, -1, -1, -1, -1}));
  // Six commands are the most the list holds: the 0 entry gives way to the sixth and the last
  // place stays -1. A seventh command is then dropped without pushing another out.
  for (int32_t c : {1, 2, 3, 4, 6}) hero.ChangeBattleCommand(c, true);
  const auto full = hero.BattleCommands;
  EXPECT_EQ(full, (std::array<int32_t, 7>{5, 1, 2, 3, 4, 6, -1}));
  hero.ChangeBattleCommand(7, true);
  EXPECT_EQ(hero.BattleCommands, full);
  EXPECT_EQ(hero.GetBattleCommand(5), 6);
  EXPECT_EQ(hero.GetBattleCommand(6), -1);
}

TEST_F(PlayerTest, StepEffects) {
  TQorStatusItem& poison = *DBStatus->GetByID(2);
  poison.HPEffectMode = 0;
  poison.HPStepInterval = 2;
  poison.HPPerStepInterval = 50;
  poison.SPEffectMode = 1;
  // An interval of 0 switches the SP effect off, so it must not be used as a divisor.
  poison.SPStepInterval = 0;
  poison.SPPerStepInterval = 5;
  TQorgPlayerItem hero(1);
  hero.SP = 0;
  hero.SetConditionTurns(2, 1);
  TQorgScreen& screen = *QorgScreen;
  hero.ApplyStepEffects(1);
  EXPECT_EQ(hero.HP, 120);
  EXPECT_EQ(screen.FlashFrames, 0);
  // Each damaging step flashes the screen red once.
  for (int32_t step = 2; step <= 8; step += 2) {
    screen.StopFlash();
    hero.ApplyStepEffects(step);
    EXPECT_EQ(std::vector<int32_t>({screen.FlashRed, screen.FlashGreen, screen.FlashBlue,
                                    screen.GetFlashLevel(), screen.FlashFrames, screen.FlashMode}),
              std::vector<int32_t>({31, 10, 10, 20, 6, 0}))
        << step;
  }
  EXPECT_EQ(hero.HP, 1);
  EXPECT_EQ(hero.SP, 0);
  poison.SPStepInterval = 1;
  hero.ApplyStepEffects(3);
  EXPECT_EQ(hero.SP, 5);
}

} // namespace

TEST_F(PlayerTest, ADeadHeroStaysDeadThroughAClassChange) {
  TQorgPlayerItem hero(1);
  // Adding the death condition also sets HP to 0, which the floor of 1 HP in a class change must
  // not undo.
  hero.AddCondition(DeathCondition);
  ASSERT_EQ(hero.HP, 0);
  hero.ChangeJob(1, 0, 0, 0, false);
  EXPECT_EQ(hero.HP, 0);
  EXPECT_EQ(hero.GetConditionTurns(DeathCondition), 1);
  // A living hero keeps at least 1 HP.
  hero.RemoveCondition(DeathCondition);
  hero.HP = 0;
  hero.ChangeJob(0, 0, 0, 0, false);
  EXPECT_EQ(hero.HP, 1);
}

// What used to give a quiet wrong answer when a link was missing now names the link.
TEST_F(PlayerTest, AMissingLinkIsNamed) {
  TQorgPlayerItem hero(1);
  AddItems({{3, 1}});
  // Takes the plain pointer out of the link so that it can be put back after the null.
  TQorgPartyInfo* party = &*QorgPartyInfo;
  QorgPartyInfo = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { hero.Equip(1, 3); }, "QorgPartyInfo"));
  EXPECT_EQ(hero.GetEquipment(1), 0);
  QorgPartyInfo = party;
  hero.Equip(1, 3);
  EXPECT_EQ(hero.GetEquipment(1), 3);

  TQorMessagePool* pool = &*QorMessagePool;
  QorMessagePool = nullptr;
  // The level is gained before the missing pool is noticed: 2 becomes 3 here and 4 in the next
  // call.
  EXPECT_TRUE(RaisesMissingLink([&] { hero.GainLevels(1, true); }, "QorMessagePool"));
  // Without messages no pool is needed.
  hero.GainLevels(1, false);
  EXPECT_EQ(hero.GetLevel(), 4);
  QorMessagePool = pool;

  // A hero is built on the database's; the run-time list has one for each.
  TQorPlayer* records = &*DBPlayer;
  DBPlayer = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { hero.Clear(); }, "DBPlayer"));
  EXPECT_TRUE(RaisesMissingLink([] { TQorgPlayer heroes; }, "DBPlayer"));
  DBPlayer = records;
}
