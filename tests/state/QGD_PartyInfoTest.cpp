#include "state/QGD_PartyInfo.h"

#include "data/DataBaseObj.h"
#include "data/QD_Player.h"
#include "data/QD_Status.h"
#include "data/RuntimeData.h"
#include "platform/SysUtils.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"
#include "state/QGD_Teleport.h"
#include "support/FaceImage.h"
#include "support/GameStateFixture.h"
#include "support/HexBytes.h"
#include "support/RaisesError.h"
#include "support/RecordBytes.h"
#include "support/TempFolder.h"

#include "media/ImageTestSupport.h"
#include "media/VistrelDraw.h"
#include "support/HeadlessFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace {

void SetParty(TQorSystem& db, const std::vector<int>& ids) {
  db.PartyCount = static_cast<int32_t>(ids.size());
  db.Party.clear();
  for (int id : ids) {
    db.Party.push_back(static_cast<uint8_t>(id));
    db.Party.push_back(static_cast<uint8_t>(id >> 8));
  }
}

std::vector<int> Inventory(const TQorgPartyInfo& party) {
  std::vector<int> out;
  for (int i = 0; i < party.InventoryCount; ++i) {
    out.push_back(party.GetItemId(i));
    out.push_back(party.GetItemCount(i));
  }
  return out;
}

std::vector<int> Members(const TQorgPartyInfo& party) {
  std::vector<int> out;
  for (int i = 0; i < party.MemberCount; ++i) out.push_back(party.GetMemberId(i));
  return out;
}

// The party of the game state on a copy of the fixture game, on tables the tests fill: six heroes
// with the same face file and no stats of their own, one condition that keeps a hero from
// acting, no items or skills, and a system record that starts no one in the party.
class QGD_PartyInfoTest : public TGameStateTest {
protected:
  void SetUp() override {
    TGameStateTest::SetUp();
    ReopenCopy("basic", Temp);
    Temp.Write("FaceSet/faces.bmp", FaceImage());
    Db().Clear();
    SetParty(Db(), {});
    Items().Clear();
    Skills().Clear();
    Conditions().Reset(1);
    Conditions().GetByID(1)->Restriction = crCannotAct;
    HeroRecords().Reset(6);
    for (int id = 1; id <= 6; ++id) {
      TQorPlayerItem& record = *HeroRecords().GetByID(id);
      record.FaceName = "faces";
      for (int kind = 0; kind < StatKindCount; ++kind)
        for (int level = 1; level <= 99; ++level) record.SetStatAtLevel(kind, level, 0);
    }
    Heroes().Clear();
    Heroes().ResetHeroes();
    Shared().Clear();
  }

  // The face sheet shows the 48x48 cell of the face index.
  void ExpectFace(TQorgPartyInfo& party, int sheet, int faceIndex) {
    const TVistrelSheet& s = party.GetFaceSheet(sheet);
    const int left = faceIndex % 4 * 48, top = faceIndex / 4 * 48;
    for (int y : {0, 47})
      for (int x : {0, 47})
        EXPECT_EQ(s.GetScanLine(y)[x], FacePixel(left + x, top + y))
            << "sheet " << sheet << " face " << faceIndex;
  }

  // Hero i + 1 of the roster.
  TQorgPlayerItem& Hero(int i) { return *Heroes().GetByID(i + 1); }
  void SetFaceIndex(int i, int32_t faceIndex) { Hero(i).SetFace("faces", faceIndex); }
  // A condition that keeps the hero from acting, or none.
  void SetActs(int i, bool acts) { Hero(i).SetConditionTurns(1, acts ? 0 : 1); }

  TQorItemItem& Item(int id, uint8_t kind) {
    TQorItemItem* item = Items().GetOrCreate(id);
    item->Kind = kind;
    return *item;
  }
  TQorSkillItem& Skill(int id, uint8_t kind, uint8_t scope) {
    TQorSkillItem* skill = Skills().GetOrCreate(id);
    skill->Kind = kind;
    skill->Scope = scope;
    return *skill;
  }

  TQorSystem& Db() { return *DBSystem; }
  TQorItem& Items() { return *DBItem; }
  TQorSkill& Skills() { return *DBSkill; }
  TQorStatus& Conditions() { return *DBStatus; }
  TQorPlayer& HeroRecords() { return *DBPlayer; }
  TQorgPlayer& Heroes() { return *QorgPlayer; }
  TQorgParty& Player() { return *QorgParty; }
  // The party the player character asks for its leader.
  TQorgPartyInfo& Shared() { return *QorgPartyInfo; }
  TQorgTeleport& Teleport() { return *QorgTeleport; }
  TTempFolder Temp;
};

TEST_F(QGD_PartyInfoTest, NewGamePartyFromTheDatabase) {
  SetFaceIndex(1, 5);
  SetFaceIndex(0, 2);
  // Hero 9 is beyond the heroes, 0 is none, and 2 twice is one member.
  SetParty(Db(), {2, 9, 0, 1, 2});
  TQorgPartyInfo party;
  EXPECT_EQ(Members(party), (std::vector<int>{2, 1}));
  EXPECT_EQ(party.GetFaceSheet(0).Width(), 48);
  EXPECT_TRUE(party.GetFaceSheet(0).Transparent);
  ExpectFace(party, 0, 5);
  ExpectFace(party, 1, 2);
  EXPECT_EQ(party.GetMember(1), &Hero(0));
  EXPECT_EQ(party.GetMember(2), nullptr);
  EXPECT_EQ(party.GetMember(-1), nullptr);

  // Clear returns a played party to exactly that state.
  const std::string fresh = WriteRecordHex(party);
  party.AddItems(4, 2);
  party.AddGold(10);
  party.SetTimer(1, 5);
  party.StartTimer(1, true, true);
  party.IncStepCount();
  party.AddMember(3);
  party.Clear();
  EXPECT_EQ(WriteRecordHex(party), fresh);
}

TEST_F(QGD_PartyInfoTest, MembersAtMostFourNoHeroTwice) {
  TQorgPartyInfo party;
  for (int i = 0; i < 6; ++i) SetFaceIndex(i, i);
  for (int id : {1, 1, 2, 3, 4, 5}) party.AddMember(id);
  EXPECT_EQ(Members(party), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(party.IsMember(4));
  EXPECT_FALSE(party.IsMember(5));

  party.RemoveMember(6); // not a member
  party.RemoveMember(2);
  EXPECT_EQ(Members(party), (std::vector<int>{1, 3, 4}));
  // The later members' faces moved up with them.
  ExpectFace(party, 0, 0);
  ExpectFace(party, 1, 2);
  ExpectFace(party, 2, 3);
  party.AddMember(5);
  ExpectFace(party, 3, 4);
}

TEST_F(QGD_PartyInfoTest, DrawFaceOnTheFrameBoard) {
  SetFaceIndex(0, 1);
  TQorgPartyInfo party;
  party.AddMember(1);
  TVistrelBoard& board = *GameDisplay->Board();
  board.Clear();
  const uint16_t blank = board.GetScanLine(20)[9];
  party.DrawFace(0, 10, 20);
  const TVistrelSheet& face = party.GetFaceSheet(0);
  for (int y : {0, 47})
    for (int x : {0, 47})
      EXPECT_EQ(board.GetScanLine(20 + y)[10 + x], face.LookupPalette[face.GetScanLine(y)[x]]);
  EXPECT_NE(board.GetScanLine(20)[10], blank);
  EXPECT_EQ(board.GetScanLine(20)[9], blank);
  EXPECT_EQ(board.GetScanLine(20)[58], blank);
  EXPECT_EQ(board.GetScanLine(68)[10], blank);
}

TEST_F(QGD_PartyInfoTest, MissingHeroOrFaceFileRaises) {
  TQorgPartyInfo party;
  EXPECT_THROW(party.AddMember(7), Exception);
  Hero(0).SetFace("nothing", 0);
  EXPECT_EQ(party.MemberCount, 0);
  // A face that cannot be loaded raises after the hero joined.
  EXPECT_THROW(party.AddMember(1), EFOpenError);
  EXPECT_EQ(Members(party), (std::vector<int>{1}));
  // A hero without a face has an empty sheet.
  HeroRecords().GetByID(2)->FaceName.clear();
  party.AddMember(2);
  EXPECT_EQ(party.GetFaceSheet(1).GetScanLine(0)[0], 0);
}

TEST_F(QGD_PartyInfoTest, AddingAndRemovingItems) {
  TQorgPartyInfo party;
  party.AddItems(20, 1);
  party.AddItems(3, 1);
  party.AddItems(8, 97);
  party.AddItems(8, 5); // 97 + 5 is cut to 99
  party.AddItems(12, 150);
  party.AddItems(12, 0);
  party.AddItems(30, -1);
  party.AddItems(0, 4);
  party.AddItems(-4, 1);
  party.AddItems(0x10000 + 5, 1); // beyond the 16-bit ids
  EXPECT_EQ(Inventory(party), (std::vector<int>{3, 1, 8, 99, 12, 99, 20, 1}));
  EXPECT_EQ(party.GetOwnedCount(12), 99);
  EXPECT_EQ(party.GetOwnedCount(13), 0);
  EXPECT_EQ(party.GetItemId(4), 0);
  EXPECT_EQ(party.GetItemCount(-1), 0);

  party.RemoveItems(8, 200);
  party.RemoveItems(3, 0);
  party.RemoveItems(5, 1);
  party.RemoveItems(12, 9);
  EXPECT_EQ(Inventory(party), (std::vector<int>{3, 1, 12, 90, 20, 1}));
  EXPECT_EQ(party.InventoryIds.size(), 6u);
  EXPECT_EQ(party.InventoryUses.size(), 3u);
}

// Items are found by halving the ascending inventory a load leaves: every place of an inventory
// read from a save (entries out of order dropped) is found, before, between and after its ids.
TEST_F(QGD_PartyInfoTest, AnInventoryReadFromASaveIsSearchedEverywhere) {
  TQorgPartyInfo party;
  // Ids 2, 9, 5 (out of order), 9 (again), 14, 30, with counts 1 to 6.
  ReadRecordHex(party, "0b 01 06 0c 0c 02 00 09 00 05 00 09 00 0e 00 1e 00"
                       " 0d 06 01 02 03 04 05 06 0e 06 00 00 00 00 00 00 00");
  ASSERT_EQ(Inventory(party), (std::vector<int>{2, 1, 9, 2, 14, 5, 30, 6}));
  const std::map<int32_t, int32_t> owned = {{2, 1}, {9, 2}, {14, 5}, {30, 6}};
  for (int32_t id = 1; id <= 31; ++id) {
    auto it = owned.find(id);
    EXPECT_EQ(party.GetOwnedCount(id), it != owned.end() ? it->second : 0) << id;
  }
  for (int32_t id : {1, 10, 31, 14, 2}) party.AddItems(id, 10);
  EXPECT_EQ(Inventory(party),
            (std::vector<int>{1, 10, 2, 11, 9, 2, 10, 10, 14, 15, 30, 6, 31, 10}));
  for (int32_t id : {31, 1, 10}) party.RemoveItems(id, 10);
  EXPECT_EQ(Inventory(party), (std::vector<int>{2, 11, 9, 2, 14, 15, 30, 6}));
}

TEST_F(QGD_PartyInfoTest, UsingItemsWithLimitedUses) {
  Item(1, ikMedicine).Uses = 3;
  Item(2, ikMedicine).Uses = 0;
  TQorItemItem& equipment = Item(3, ikWeapon);
  equipment.Uses = 1;
  equipment.UsableWhenEquipped = 1;
  TQorgPartyInfo party;
  party.AddItems(1, 2);
  party.AddItems(2, 1);
  party.AddItems(3, 1);
  for (int i = 0; i < 3; ++i) party.UseItem(1);
  EXPECT_EQ(party.GetOwnedCount(1), 1);
  EXPECT_EQ(party.GetItemUses(0), 0);
  party.UseItem(1);
  EXPECT_EQ(party.GetItemUses(0), 1);
  // Adding pieces keeps the counter; removing any resets it.
  party.AddItems(1, 1);
  EXPECT_EQ(party.GetItemUses(0), 1);
  party.RemoveItems(1, 1);
  EXPECT_EQ(party.GetItemUses(0), 0);
  for (int i = 0; i < 5; ++i) {
    party.UseItem(2);
    party.UseItem(3);
  }
  EXPECT_EQ(party.GetOwnedCount(2), 1);
  EXPECT_EQ(party.GetOwnedCount(3), 1);
  Item(4, ikMedicine).Uses = 1;
  party.UseItem(4); // not held
  EXPECT_EQ(party.InventoryCount, 3);
}

TEST_F(QGD_PartyInfoTest, EquippedItemsCountAsHeld) {
  Hero(0).Equipment = {7, 0, 9, 0, 0};
  Hero(1).Equipment = {7, 0, 0, 0, 7};
  Hero(2).Equipment = {8, 0, 0, 0, 0};
  TQorgPartyInfo party;
  party.AddMember(1);
  party.AddMember(2);
  party.AddItems(5, 1);
  EXPECT_EQ(party.GetEquippedCount(7), 3);
  EXPECT_EQ(party.GetEquippedCount(8), 0); // hero 3 is no member
  EXPECT_TRUE(party.HasItem(9));
  EXPECT_TRUE(party.HasItem(5));
  EXPECT_FALSE(party.HasItem(8));
}

TEST_F(QGD_PartyInfoTest, CanUseItemBySceneAndKind) {
  // Skills: 1 normal on allies changing HP, 2 normal on allies changing nothing, 3 normal on
  // allies setting a condition, 4 normal on an enemy, 5 teleport, 6 escape, 7 switch usable on
  // the map only, 8 switch usable in battle only, 9 subset skill on the user changing SP.
  Skill(1, sknNormal, scpOneAlly).Affects[0] = 1;
  Skill(2, sknNormal, scpAllAllies);
  TQorSkillItem& condition = Skill(3, sknNormal, scpUser);
  condition.SetConditionCount(3);
  condition.Conditions.Bytes[2] = 1;
  Skill(4, sknNormal, scpOneEnemy).Affects[0] = 1;
  Skill(5, sknTeleport, scpUser);
  Skill(6, sknEscape, scpUser);
  Skill(7, sknSwitch, scpUser).UsableOnMap = 1;
  TQorSkillItem& battleSwitch = Skill(8, sknSwitch, scpUser);
  battleSwitch.UsableOnMap = 0;
  battleSwitch.UsableInBattle = 1;
  Skill(9, sknFirstSubset + 1, scpUser).Affects[1] = 1;

  struct Case {
    uint8_t kind;
    int skill;
    uint8_t flag; // MapOnly, SwitchOnMap / SwitchInBattle or UsableWhenEquipped, by kind
    bool menu, battle;
  };
  const Case cases[] = {
      {ikPlain, 0, 0, false, false},      {ikWeapon, 0, 0, false, false},
      {ikWeapon, 1, 1, true, true},       {ikArmor, 4, 1, false, true},
      {ikMedicine, 0, 0, true, true},     {ikMedicine, 0, 1, true, false},
      {ikBook, 0, 0, true, false},        {ikSeed, 0, 0, true, false},
      {ikSwitchItem, 0, 1, true, false},  {ikSwitchItem, 0, 2, false, true},
      {ikSwitchItem, 0, 0, false, false}, {ikSkillItem, 1, 0, true, true},
      {ikSkillItem, 2, 0, false, true},   {ikSkillItem, 3, 0, true, true},
      {ikSkillItem, 4, 0, false, true},   {ikSkillItem, 5, 0, false, false},
      {ikSkillItem, 6, 0, false, false},  {ikSkillItem, 7, 0, true, false},
      {ikSkillItem, 8, 0, false, true},   {ikSkillItem, 9, 0, true, true},
  };
  TQorgPartyInfo party;
  party.AddMember(1);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    TQorItemItem& item = Item(static_cast<int>(i + 1), c.kind);
    item.SkillID = c.skill;
    if (c.kind == ikMedicine) item.MapOnly = c.flag;
    if (c.kind == ikSwitchItem) {
      item.SwitchOnMap = c.flag == 1;
      item.SwitchInBattle = c.flag == 2;
    }
    if (c.kind <= ikAccessory) item.UsableWhenEquipped = c.flag;
  }
  for (TSceneCode scene : {scMenu, scBattle, scField, scShop}) {
    QorgSystem->Scene = scene;
    for (size_t i = 0; i < std::size(cases); ++i) {
      const bool expected = scene == scMenu     ? cases[i].menu
                            : scene == scBattle ? cases[i].battle
                                                : false;
      EXPECT_EQ(party.CanUseItem(static_cast<int>(i + 1)), expected)
          << "case " << i << " scene " << int(scene);
    }
  }
  EXPECT_FALSE(party.CanUseItem(0));
}

TEST_F(QGD_PartyInfoTest, CanUseTeleportAndEscapeInTheMenu) {
  // Items 1 and 2 are skill items, 3 and 4 equipment used as items, with the same two skills.
  Skill(1, sknTeleport, scpUser);
  Skill(2, sknEscape, scpUser);
  Item(1, ikSkillItem).SkillID = 1;
  Item(2, ikSkillItem).SkillID = 2;
  for (int id : {3, 4}) {
    TQorItemItem& equipment = Item(id, ikAccessory);
    equipment.UsableWhenEquipped = 1;
    equipment.SkillID = id - 2;
  }
  auto usable = [](TQorgPartyInfo& party, bool expected) {
    for (int id = 1; id <= 4; ++id) EXPECT_EQ(party.CanUseItem(id), expected) << "item " << id;
  };
  TQorgPartyInfo party;
  QorgSystem->Scene = scMenu;
  Teleport().SetDestination(4, 1, 1, false, 0);
  Teleport().GetEscapePoint()->DestMapId = 3;
  usable(party, true);
  Player().Flying = 1;
  usable(party, false);
  Player().Flying = 0;
  QorgSystem->TeleportAllowed = 0;
  QorgSystem->EscapeAllowed = 0;
  usable(party, false);
  QorgSystem->TeleportAllowed = 1;
  QorgSystem->EscapeAllowed = 1;
  // Only the escape point, and an escape point not set, offer nothing.
  Teleport().DeleteDestination(4);
  Teleport().GetEscapePoint()->DestMapId = 0;
  usable(party, false);
}

TEST_F(QGD_PartyInfoTest, EquipmentThatCastsASwitchNeedsItOnTheMap) {
  TQorSkillItem& lever = Skill(1, sknSwitch, scpUser);
  Skill(2, sknSwitch, scpOneEnemy).UsableOnMap = 1;
  for (int id : {1, 2}) {
    TQorItemItem& ring = Item(id, ikAccessory);
    ring.UsableWhenEquipped = 1;
    ring.SkillID = id;
  }
  TQorgPartyInfo party;
  QorgSystem->Scene = scMenu;
  lever.UsableOnMap = 0;
  EXPECT_FALSE(party.CanUseItem(1));
  lever.UsableOnMap = 1;
  EXPECT_TRUE(party.CanUseItem(1));
  EXPECT_FALSE(party.CanUseItem(2)) << "a scope outside the allies";
}

TEST_F(QGD_PartyInfoTest, CanUseNormalSkillItemNeedsAMemberWhoMayAndCanAct) {
  Skill(1, sknNormal, scpOneAlly).Affects[0] = 1;
  TQorItemItem& item = Item(1, ikSkillItem);
  item.SkillID = 1;
  item.HeroUsable.SetCount(2, 1);
  item.HeroUsable.Bytes[0] = 0; // hero 1 may not
  item.JobUsable.SetCount(3, 0);
  item.JobUsable.Bytes[2] = 1; // class 2 may
  Hero(0).JobOverride = 2;
  Hero(1).JobOverride = 1;
  QorgSystem->Scene = scMenu;
  TQorgPartyInfo party;
  EXPECT_FALSE(party.CanUseItem(1)); // nobody
  party.AddMember(1);
  EXPECT_FALSE(party.CanUseItem(1));
  party.AddMember(2);
  EXPECT_TRUE(party.CanUseItem(1));
  SetActs(1, false);
  EXPECT_FALSE(party.CanUseItem(1));
  // By class, hero 1's class may.
  Db().UsabilityByClass = 1;
  EXPECT_TRUE(party.CanUseItem(1));
  SetActs(0, false);
  EXPECT_FALSE(party.CanUseItem(1));
}

TEST_F(QGD_PartyInfoTest, GoldStaysWithinItsLimits) {
  TQorgPartyInfo party;
  party.AddGold(999990);
  party.AddGold(20);
  EXPECT_EQ(party.Gold, 999999);
  party.AddGold(INT32_MAX);
  EXPECT_EQ(party.Gold, 999999);
  party.PayGold(999000);
  EXPECT_EQ(party.Gold, 999);
  party.PayGold(1000);
  EXPECT_EQ(party.Gold, 0);
  party.PayGold(-50); // no sign check: paying a negative sum adds it
  EXPECT_EQ(party.Gold, 50);
}

TEST_F(QGD_PartyInfoTest, TimerCountsDownFrameByFrame) {
  TQorgPartyInfo party;
  party.SetTimer(0, 10);
  EXPECT_EQ(party.Timer1Frames, 659);
  EXPECT_EQ(party.GetTimer1Seconds(), 10);
  party.UpdateTimers(); // not running: untouched
  EXPECT_EQ(party.Timer1Frames, 659);
  party.StartTimer(0, true, false);
  EXPECT_EQ(party.Timer1Running + party.Timer1Visible + party.Timer1InBattle, 2);
  int frames = 0;
  while (party.Timer1Running != 0 && frames < 1000) {
    party.UpdateTimers();
    ++frames;
  }
  EXPECT_EQ(frames, 600);
  EXPECT_EQ(party.Timer1Frames, 59);
  EXPECT_EQ(party.GetTimer1Seconds(), 0);
  EXPECT_EQ(party.Timer1Visible, 0);
  party.UpdateTimers();
  EXPECT_EQ(party.Timer1Frames, 59);
  EXPECT_EQ(party.Timer2Frames, 0);
}

TEST_F(QGD_PartyInfoTest, TimersAreSeparateAndClamped) {
  TQorgPartyInfo party;
  party.SetTimer(7, 1); // any selector but 0 is timer 2
  party.StartTimer(7, false, true);
  party.SetTimer(0, 100000);
  EXPECT_EQ(party.Timer1Frames, 359999);
  party.SetTimer(0, -1);
  EXPECT_EQ(party.Timer1Frames, 0);
  party.SetTimer(0, INT32_MIN);
  EXPECT_EQ(party.Timer1Frames, 0);
  party.StartTimer(0, true, true);
  party.UpdateTimers(); // timer 1 has no frames left
  EXPECT_EQ(party.Timer1Running, 1);
  EXPECT_EQ(party.Timer2Frames, 118);
  EXPECT_EQ(party.Timer2InBattle, 1);
  party.StopTimer(1);
  EXPECT_EQ(party.Timer2Running + party.Timer2Visible + party.Timer2InBattle, 0);
  EXPECT_EQ(party.Timer2Frames, 118);
  EXPECT_EQ(party.Timer1Running, 1);
}

TEST_F(QGD_PartyInfoTest, TurnMatching) {
  struct Case {
    int interval, start;
    std::vector<int> turns; // turns 0..12 that match
  };
  const Case cases[] = {
      {0, 3, {3}},        {4, 2, {2, 6, 10}},
      {4, 6, {6, 10}},    {1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {-1, 11, {11, 12}},
  };
  TQorgPartyInfo party;
  for (const Case& c : cases) {
    std::vector<int> matched;
    party.ResetTurnCount();
    for (int turn = 0; turn <= 12; ++turn, party.IncTurnCount())
      if (party.IsTurnMatching(c.interval, c.start)) matched.push_back(turn);
    EXPECT_EQ(matched, c.turns) << c.interval << " " << c.start;
  }
}

TEST_F(QGD_PartyInfoTest, AveragesAndFatigue) {
  TQorgPartyInfo party;
  EXPECT_EQ(party.GetAverageAgility(), 1);
  EXPECT_EQ(party.GetAverageLevel(), 1);
  EXPECT_EQ(party.GetFatigue(), 0);
  // Hero stats as their modifiers give them: the database curves are all 0.
  TQorgPlayerItem& one = Hero(0);
  one.HP = 50;
  one.MaxHPModifier = 100;
  party.AddMember(1);
  EXPECT_EQ(party.GetFatigue(), 67);
  one.HP = 100;
  one.SP = one.MaxSPModifier = 20;
  EXPECT_EQ(party.GetFatigue(), 0);
  one.HP = 0;
  one.SP = 0;
  EXPECT_EQ(party.GetFatigue(), 100);

  one.AgilityModifier = 7;
  one.Level = 10;
  Hero(1).AgilityModifier = 8;
  Hero(1).Level = 3;
  party.AddMember(2);
  EXPECT_EQ(party.GetAverageAgility(), 7);
  EXPECT_EQ(party.GetAverageLevel(), 6);
  one.AgilityModifier = -7; // agility 0 reads 1
  Hero(1).AgilityModifier = -8;
  EXPECT_EQ(party.GetAverageAgility(), 1);
}

TEST_F(QGD_PartyInfoTest, SaveChunkBothWays) {
  TQorgPartyInfo party;
  EXPECT_EQ(WriteRecordHex(party), "01 01 00 02 00 0b 01 00 0c 00 0d 00 0e 00 00");
  SetFaceIndex(2, 6);
  party.AddMember(1);
  party.AddMember(3);
  party.AddItems(3, 5);
  party.AddItems(300, 1);
  Item(3, ikMedicine).Uses = 2;
  party.UseItem(3);
  party.AddGold(300);
  party.SetTimer(0, 10);
  party.StartTimer(0, true, false);
  party.SetTimer(1, 0);
  party.StartTimer(1, false, true);
  party.IncBattleCount();
  party.IncBattleCount();
  party.IncVictoryCount();
  party.IncDefeatCount();
  party.IncEscapeCount();
  party.IncTurnCount();
  for (int i = 0; i < 10; ++i) party.IncStepCount();
  const std::string hex = WriteRecordHex(party);
  EXPECT_EQ(hex, "01 01 02 02 04 01 00 03 00"           // members 1 and 3
                 " 0b 01 02 0c 04 03 00 2c 01"          // items 3 and 300
                 " 0d 02 05 01 0e 02 01 00"             // counts and uses
                 " 15 02 82 2c"                         // gold 300
                 " 17 02 85 13 18 01 01 19 01 01"       // timer 1: 659 frames, running, visible
                 " 1b 01 3b 1c 01 01 1e 01 01"          // timer 2: 59 frames, running, in battle
                 " 20 01 02 21 01 01 22 01 01 23 01 01" // battles, defeats, escapes, victories
                 " 29 01 01 2a 01 0a 00");              // turns, steps

  SetParty(Db(), {2});
  TQorgPartyInfo& loaded = Shared();
  HeroRecords().GetByID(1)->SpriteName = "People";
  Player().SpriteName = "stale";
  ReadRecordHex(loaded, hex);
  EXPECT_EQ(WriteRecordHex(loaded), hex);
  EXPECT_EQ(Members(loaded), (std::vector<int>{1, 3}));
  EXPECT_EQ(Inventory(loaded), (std::vector<int>{3, 5, 300, 1}));
  EXPECT_EQ(loaded.GetItemUses(0), 1);
  ExpectFace(loaded, 1, 6);
  EXPECT_EQ(Player().SpriteName, "People");
}

// A new party starts as the database's system record says, and the player character looks like
// the leader of the heroes: neither has a quiet answer without its table.
TEST_F(QGD_PartyInfoTest, ClearingThePartyAndTheLeadersLookNeedTheirTables) {
  TQorSystem& records = Db();
  DBSystem = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { Shared().Clear(); }, "DBSystem"));
  DBSystem = &records;
  TQorgPlayer& heroes = Heroes();
  QorgPlayer = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { Player().RefreshSprite(); }, "QorgPlayer"));
  QorgPlayer = &heroes;
}

TEST_F(QGD_PartyInfoTest, ReadKeepsThePartyWithinItsLimits) {
  TQorgPartyInfo party;
  // Six members with hero 2 twice; a count of 9 over 5 entries, one of them empty, one above
  // 99 and one out of order; gold and timer frames beyond their limits.
  ReadRecordHex(party, "01 01 06 02 0c 01 00 02 00 02 00 03 00 04 00 05 00"
                       " 0b 01 09 0c 0a 01 00 02 00 07 00 05 00 09 00"
                       " 0d 05 03 00 ff 04 01 0e 05 01 02 03 04 05"
                       " 15 04 ff ff ff 07 17 04 ff ff ff 07 1b 05 ff ff ff ff 0f 00");
  EXPECT_EQ(Members(party), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Inventory(party), (std::vector<int>{1, 3, 7, 99, 9, 1}));
  EXPECT_EQ(party.GetItemUses(1), 3);
  EXPECT_EQ(party.GetItemUses(2), 5);
  EXPECT_EQ(party.InventoryCounts.size(), 3u);
  EXPECT_EQ(party.Gold, 999999);
  EXPECT_EQ(party.Timer1Frames, 359999);
  EXPECT_EQ(party.Timer2Frames, 0); // negative
  // A count with no array behind it.
  ReadRecordHex(party, "01 05 ff ff ff ff 07 0b 05 ff ff ff ff 07 00");
  EXPECT_EQ(party.MemberCount, 0);
  EXPECT_EQ(party.InventoryCount, 0);
  // A record cut short raises the read error with the party still within its limits.
  EXPECT_THROW(ReadRecordHex(party, "01 01 02 02 04 01 00 02 00 0b 01 7f 0c 20 01"), EReadError);
  EXPECT_EQ(Members(party), (std::vector<int>{1, 2}));
  EXPECT_EQ(party.InventoryCount, 0);
}

} // namespace

// On the commands game: its room's sign shows its second page while switch 1 is on.
class PartyInfoOnTheMapTest : public TGameStateTest {
protected:
  void SetUp() override {
    TGameStateTest::SetUp();
    Reopen(FixtureGameFolder("commands"));
  }
};

TEST_F(PartyInfoOnTheMapTest, ARunningTimerLooksAtTheMapsPagesAgainEachSecond) {
  QorgParty->SetPosition(1, 2, 2);
  QorgMap->Events->RefreshPages();
  auto signPage = [] { return QorgMap->Events->GetByID(3)->GetPageId(); };
  ASSERT_EQ(signPage(), 1);
  TQorgPartyInfo& party = *QorgPartyInfo;
  party.SetTimer(0, 3);
  party.StartTimer(0, true, false);
  QorgSystem->SetSwitch(1, 1);
  std::vector<int32_t> changedAt;
  for (int frame = 0; party.Timer1Running != 0 && frame < 1000; ++frame) {
    const int32_t before = signPage();
    party.UpdateTimers();
    if (signPage() == before) continue;
    changedAt.push_back(party.Timer1Frames);
    QorgSystem->SetSwitch(1, 0); // and back at the next second
  }
  EXPECT_EQ(changedAt, (std::vector<int32_t>{179, 119}));
}
