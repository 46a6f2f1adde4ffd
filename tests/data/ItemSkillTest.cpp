/*
 * Checks item and skill records against hand-built chunk bytes, and the small queries that
 * interpret their fields. The record tests read bytes, check the fields and then compare
 * WriteRecord's result with the exact bytes expected, so a changed default, chunk order or
 * always-written chunk shows up at once. Flag sets are read by id with a default for ids outside
 * the set, and that default differs: usability gives 1, conditions and attributes give 0.
 * Condition and attribute sets are also trimmed on writing, partly by the size of the database's
 * lists.
 */
#include "data/DataBaseObj.h"
#include "data/HexFixture.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

TEST(Item, EmptyChunkListGivesTheClearedItem) {
  TQorItemItem item(1);
  // Uses and the animation list start out changed, so the checks below hold only if reading clears
  // the item before it applies any chunks.
  item.Uses = 5;
  item.HeroAnimations.Reset(3);
  ReadRecord(item, Bytes("00"));
  EXPECT_EQ(item.Kind, ikPlain);
  EXPECT_EQ(item.Uses, 1);
  EXPECT_EQ(item.HitRate, 90);
  EXPECT_EQ(item.BattleAnimation, 1);
  EXPECT_EQ(item.SkillID, 1);
  EXPECT_EQ(item.SwitchID, 1);
  EXPECT_EQ(item.SwitchOnMap, 1);
  EXPECT_EQ(item.SwitchInBattle, 0);
  EXPECT_EQ(item.Chunk69, -1);
  // With empty sets every id takes the default, including -1 and 0, which can't be in a set
  // because ids start at 1.
  for (int id : {-1, 0, 1, 2, 100}) {
    EXPECT_EQ(item.IsUsableByHero(id), 1);
    EXPECT_EQ(item.IsUsableByJob(id), 1);
    EXPECT_EQ(item.GetConditionFlag(id), 0);
    EXPECT_EQ(item.GetAttributeFlag(id), 0);
  }
  // Clearing leaves one animation entry instead of an empty list. It is written as 46 03 01 01 00:
  // one entry, id 1, no fields of its own.
  ASSERT_EQ(item.HeroAnimations.GetCount(), 1);
  EXPECT_EQ(item.HeroAnimations.GetByID(1)->AnimationID, 1);
  EXPECT_EQ(item.HeroAnimations.GetByID(1)->Pose, 3);
  // The fixed bytes, the buffers and the animation list are always written.
  EXPECT_EQ(WriteRecord(item),
            Bytes("03 01 00 0f 01 00 1f 01 00 33 01 00 3e 00 40 00 42 00 46 03 01 01 00 49 00 00"));
}

TEST(Item, KindsGiveSlotsAndWeaponTests) {
  struct TCase {
    uint8_t Kind;
    int Slot;
    bool Weapon, Armor;
  };
  TQorItemItem item(1);
  // Covers each named kind and an unknown one, 200, which must give no slot and count as neither
  // weapon nor armor.
  for (const TCase& c : {TCase{ikPlain, -1, false, false}, TCase{ikWeapon, 0, true, false},
                         TCase{ikShield, 1, false, true}, TCase{ikArmor, 2, false, true},
                         TCase{ikHelmet, 3, false, true}, TCase{ikAccessory, 4, false, true},
                         TCase{ikMedicine, -1, false, false}, TCase{ikBook, -1, false, false},
                         TCase{ikSeed, -1, false, false}, TCase{ikSkillItem, -1, false, false},
                         TCase{ikSwitchItem, -1, false, false}, TCase{200, -1, false, false}}) {
    item.Kind = c.Kind;
    // Set for all kinds, to show that the flag counts only on a weapon.
    item.TwoHanded = 1;
    // The kind is an 8-bit number, which a stream would print as a character without the cast.
    EXPECT_EQ(item.GetEquipSlot(), c.Slot) << int(c.Kind);
    EXPECT_EQ(item.IsWeapon(), c.Weapon) << int(c.Kind);
    EXPECT_EQ(item.IsArmor(), c.Armor) << int(c.Kind);
    EXPECT_EQ(item.IsTwoHandedWeapon(), c.Weapon) << int(c.Kind);
  }
  item.Kind = ikWeapon;
  // Only the value 1 means two-handed; another nonzero value does not.
  item.TwoHanded = 2;
  EXPECT_FALSE(item.IsTwoHandedWeapon());
}

TEST(Item, FullRecordReadsAndWritesBack) {
  // Two entries with ids 2 and 4. The gap shows that lookup goes by id and not by position, and
  // the movement 81 00 is 1 * 128 + 0 = 128.
  std::string animations = Bytes("02 02 03 01 01 08 01 01 00 04 05 02 81 00 00");
  std::string bytes =
      Bytes("01 03 53 77 64 02 01 78 03 01 01 05 02 81 00 06 01 00 0b 01 05 0f 01 01 "
            "10 01 02 12 01 0a 14 01 07 15 01 01 17 01 01 1d 01 01 1f 01 00 "
            "2e 01 03 33 01 01 35 01 04 39 01 00 3d 01 02 3e 02 00 01 3f 01 02 40 02 00 01 "
            "41 01 01 42 01 01 43 01 32 44 01 01 45 01 00") +
      Chunk(70, animations) + Bytes("47 01 01 48 01 03 49 03 01 00 01 4b 01 01 4c 01 02 00");
  TQorItemItem item(1);
  ReadRecord(item, bytes);
  EXPECT_EQ(item.Name, "Swd");
  EXPECT_EQ(item.Description, "x");
  EXPECT_TRUE(item.IsWeapon());
  EXPECT_EQ(item.Price, 128);
  // A stored 0 must override the default of 1, so the chunk 06 01 00 can't be dropped as empty.
  EXPECT_EQ(item.Uses, 0);
  EXPECT_EQ(item.AttackBonus, 5);
  EXPECT_TRUE(item.IsTwoHandedWeapon());
  EXPECT_EQ(item.SPCost, 2);
  // The bytes hold no chunk for this, so it keeps the cleared value 90.
  EXPECT_EQ(item.HitRate, 90);
  EXPECT_EQ(item.CriticalBonus, 10);
  EXPECT_EQ(item.BattleAnimation, 7);
  EXPECT_EQ(item.FirstStrike, 1);
  EXPECT_EQ(item.AttacksAll, 1);
  EXPECT_EQ(item.Cursed, 1);
  EXPECT_EQ(item.StatGain[skAgility], 3);
  EXPECT_EQ(item.ActsAsSkill, 1);
  EXPECT_EQ(item.SkillID, 4);
  EXPECT_EQ(item.SwitchOnMap, 0);
  EXPECT_EQ(item.IsUsableByHero(1), 0);
  EXPECT_EQ(item.IsUsableByHero(2), 1);
  // The set holds 00 01 for heroes 1 and 2. Hero 3 is outside it and so may use the item.
  EXPECT_EQ(item.IsUsableByHero(3), 1);
  EXPECT_EQ(item.GetConditionFlag(2), 1);
  EXPECT_EQ(item.GetAttributeFlag(1), 1);
  EXPECT_EQ(item.ConditionChance, 50);
  EXPECT_EQ(item.ConditionMode, 1);
  // The default is -1, so this 0 is a real value and has to be written back as 45 01 00.
  EXPECT_EQ(item.Chunk69, 0);
  ASSERT_EQ(item.HeroAnimations.GetCount(), 2);
  EXPECT_EQ(item.HeroAnimations.GetByID(2)->WeaponShowsAnimation, 1);
  EXPECT_EQ(item.HeroAnimations.GetByID(2)->Ranged, 1);
  EXPECT_EQ(item.HeroAnimations.GetByID(4)->Movement, 128);
  ExpectFailure<Exception>([&] { item.HeroAnimations.GetByID(1); },
                           "Event script referenced a battle animation that does not exist.");
  EXPECT_EQ(item.UsableWhenEquipped, 1);
  EXPECT_EQ(item.IsUsableByJob(1), 1);
  // The class set is 01 00 01, so the class in the middle is the one shut out.
  EXPECT_EQ(item.IsUsableByJob(2), 0);
  EXPECT_EQ(item.ProjectilePath, 1);
  EXPECT_EQ(item.ProjectileTargets, 2);
  EXPECT_EQ(WriteRecord(item), bytes);
}

TEST(Item, ConditionAndAttributeSetsAreTrimmedButUsabilityIsNot) {
  struct TCase {
    int Conditions; // in the database; -1: no database
    std::string ConditionChunks;
  };
  // The condition flags are 1 0 0, so trimming the zeros at the end leaves one flag. With no
  // conditions in the database even that one is cut and the buffer is empty.
  for (const TCase& c :
       {TCase{-1, "3f 01 01 40 01 01"}, TCase{1, "3f 01 01 40 01 01"}, TCase{0, "40 00"}}) {
    std::unique_ptr<TQorDataBase> db;
    if (c.Conditions >= 0) {
      db = std::make_unique<TQorDataBase>();
      DBStatus->Reset(c.Conditions);
    }
    TQorItemItem item(1);
    item.SetConditionCount(3);
    item.Conditions.Bytes[0] = 1;
    item.SetAttributeCount(2);
    // The second argument fills the new entries, giving 1 0 1 after the next line. The final 1
    // equals the default but must still be written, since this set is not trimmed.
    item.HeroUsable.SetCount(3, 1);
    item.HeroUsable.Bytes[1] = 0;
    // The search strings join neighbouring chunks, so an attribute count between 40 and 42 would
    // break the match.
    std::string written = WriteRecord(item);
    // The attributes, all 0, are cut to nothing.
    EXPECT_NE(written.find(Bytes(c.ConditionChunks + " 42 00 46")), std::string::npos)
        << c.Conditions;
    EXPECT_NE(written.find(Bytes("3d 01 03 3e 03 01 00 01")), std::string::npos);
  }
}

TEST(Item, LookupByIdRaisesItsMessage) {
  TQorItem items;
  // Only id 1 exists; 0 is the first id below the range and must raise, not return the first
  // entry.
  items.Reset(1);
  EXPECT_EQ(items.GetByID(1)->ID, 1);
  ExpectFailure<Exception>([&] { items.GetByID(0); },
                           "Event script referenced an item that does not exist.");
}

TEST(Skill, EmptyChunkListGivesTheClearedSkill) {
  TQorSkillItem skill(1);
  // Changed beforehand so that the 4 expected below can only come from clearing.
  skill.Variance = 0;
  ReadRecord(skill, Bytes("00"));
  EXPECT_EQ(skill.MagicalRate, 3);
  EXPECT_EQ(skill.PhysicalRate, 0);
  EXPECT_EQ(skill.Variance, 4);
  EXPECT_EQ(skill.SuccessRate, 100);
  EXPECT_EQ(skill.UsableOnMap, 1);
  EXPECT_EQ(skill.UsableInBattle, 0);
  EXPECT_EQ(skill.SwitchID, 1);
  EXPECT_EQ(skill.BattleAnimation, 1);
  EXPECT_EQ(skill.Chunk49, -1);
  EXPECT_EQ(skill.Sound.FileName, "(OFF)");
  EXPECT_EQ(skill.HeroAnimations.GetCount(), 1);
  EXPECT_TRUE(skill.IsNormalSkill());
  EXPECT_EQ(skill.GetConditionFlag(1), 0);
  // The sound is a nested chunk list of 8 bytes: 01 05, the five letters of (OFF), and its own 00.
  // The condition count, 29, is written even at zero, with an empty payload, whereas a cleared
  // item leaves its count chunk out.
  EXPECT_EQ(WriteRecord(skill),
            Bytes("08 01 00 0c 01 00 10 08 01 05 28 4f 46 46 29 00 2a 00 2c 00 32 03 01 01 00 00"));
}

TEST(Skill, KindsThatAreNormalSkills) {
  TQorSkillItem skill(1);
  // Kinds 1 to 3 are the exceptions; 4 and above count as normal, up to the largest 8-bit value.
  for (auto [kind, normal] : {std::pair{0, true},
                              {1, false},
                              {2, false},
                              {3, false},
                              {4, true},
                              {5, true},
                              {255, true}}) {
    skill.Kind = static_cast<uint8_t>(kind);
    EXPECT_EQ(skill.IsNormalSkill(), normal) << kind;
  }
}

TEST(Skill, FullRecordReadsAndWritesBack) {
  // The nested lists carry their own ending 00 inside their sizes: the sound is 01 02 55 70 03 01
  // 50 00, 8 bytes, and the animation list 01 02 0e 01 05 00, 6 bytes.
  std::string bytes = Bytes("01 02 46 69 08 01 03 0b 01 0a 0c 01 04 10 08 01 02 55 70 03 01 50 "
                            "00 13 01 01 16 01 05 1f 01 01 20 01 01 25 01 01 29 01 02 2a 02 00 "
                            "01 2c 00 2d 01 01 31 01 00 32 06 01 02 0e 01 05 00 00");
  TQorSkillItem skill(1);
  ReadRecord(skill, bytes);
  EXPECT_EQ(skill.Name, "Fi");
  EXPECT_EQ(skill.Kind, sknSwitch);
  EXPECT_FALSE(skill.IsNormalSkill());
  EXPECT_EQ(skill.SPCost, 10);
  EXPECT_EQ(skill.Scope, scpAllAllies);
  EXPECT_EQ(skill.Sound.FileName, "Up");
  EXPECT_EQ(skill.Sound.Volume, 80);
  EXPECT_EQ(skill.UsableInBattle, 1);
  EXPECT_EQ(skill.MagicalRate, 5);
  // Each affected stat has its own chunk, 1f for the first and 20 for the second; the third has
  // none and stays 0.
  EXPECT_EQ(skill.Affects[0], 1);
  EXPECT_EQ(skill.Affects[1], 1);
  EXPECT_EQ(skill.Affects[2], 0);
  EXPECT_EQ(skill.Absorb, 1);
  EXPECT_EQ(skill.GetConditionFlag(1), 0);
  // The buffer 00 01 sets only the second condition. Id 3 lies beyond it and gives 0.
  EXPECT_EQ(skill.GetConditionFlag(2), 1);
  EXPECT_EQ(skill.GetConditionFlag(3), 0);
  EXPECT_EQ(skill.ShiftsAttributes, 1);
  // As with the item's Chunk69, the cleared value is -1, so a 0 needs its own chunk, 31 01 00.
  EXPECT_EQ(skill.Chunk49, 0);
  EXPECT_EQ(skill.HeroAnimations.GetByID(2)->Pose, 5);
  EXPECT_EQ(WriteRecord(skill), bytes);
}

TEST(Skill, LookupByIdRaisesItsMessage) {
  TQorSkill skills;
  // Ids run from 1 to 2, so this covers the last valid id and the first one past it.
  skills.Reset(2);
  EXPECT_EQ(skills.GetByID(2)->ID, 2);
  ExpectFailure<Exception>([&] { skills.GetByID(3); },
                           "Event script referenced a skill that does not exist.");
}
