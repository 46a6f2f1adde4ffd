/*
 * Tests the battle settings record and the arithmetic that places battlers on screen. The settings
 * tests load a TQorBattle from hand-written chunk bytes, check its fields and compare what it
 * writes with exact bytes, so both chunk order and the omission of defaults are pinned down. The
 * layout tests call the position methods on a fresh record: LayoutRows holds literal positions for
 * two formations, and later tests cover sides, clamping and terrain. The clamping test compares
 * calls only with each other and so relies on the table test for real values.
 */
#include "data/DataBaseObj.h"
#include "data/HexFixture.h"
#include "data/QD_Battle.h"
#include "support/RecordBytes.h"

#include <gtest/gtest.h>

#include <vector>

TEST(BattleSettings, EmptyChunkListGivesTheClearedSettings) {
  TQorBattle battle;
  battle.DefeatMap = 9;
  battle.Commands.Reset(4);
  // The single zero byte is the end marker, so no chunk sets a field. The 9 in DefeatMap and the
  // four commands can disappear only because loading clears the record first.
  ReadRecord(battle, Bytes("00"));
  ASSERT_EQ(battle.Commands.GetCount(), 1);
  EXPECT_EQ(battle.Commands.GetItem(0)->ID, 1);
  EXPECT_EQ(battle.Commands.GetItem(0)->Name, "");
  EXPECT_EQ(battle.Commands.GetItem(0)->Kind, bkAttack);
  EXPECT_EQ(battle.DefeatCommonEvent, 1);
  EXPECT_EQ(battle.DefeatMap, 1);
  EXPECT_EQ(battle.DefeatContinues, 0);
  EXPECT_EQ(battle.AutoLayout, 0);
  // Chunk9 clears to 1 and is still absent from the bytes below, which hold only chunk 10: five
  // bytes for count 1, ID 1, an empty name chunk and the command's end marker.
  EXPECT_EQ(battle.Chunk9, 1);
  // The command's name is written even when empty.
  EXPECT_EQ(WriteRecord(battle), Bytes("0a 05 01 01 01 00 00 00"));
}

// Chunks 4 and 15 fill the same field, and the later one in the stream wins: 1 then 0 gives 0,
// while 2 then 5 gives 5, although the ids come in the opposite order the second time. The writer
// emits both ids with the same value.
TEST(BattleSettings, DefeatContinuesHasTwoChunkIds) {
  TQorBattle battle;
  ReadRecord(battle, Bytes("04 01 01 0f 01 00 00"));
  EXPECT_EQ(battle.DefeatContinues, 0);
  ReadRecord(battle, Bytes("0f 01 02 04 01 05 00"));
  EXPECT_EQ(battle.DefeatContinues, 5);
  // An empty command list is still written, as a chunk holding just the count: 0a 01 00.
  battle.Commands.Clear();
  EXPECT_EQ(WriteRecord(battle), Bytes("04 01 05 0a 01 00 0f 01 05 00"));
}

TEST(BattleSettings, FullRecordRoundTrips) {
  // Two commands with IDs 1 and 3. The first has the name "At" and no kind chunk; the second has
  // an empty name and kind 5, which is read as bkEscape. The gap in the IDs keeps lookup by
  // position apart from lookup by ID.
  std::string commands = Bytes("02 01 01 02 41 74 00 03 01 00 02 01 05 00");
  // The chunk ids must rise and every value must differ from its write default, or the final
  // comparison with the written bytes would fail. That is why Chunk9 appears here as 0.
  std::string bytes = Bytes("02 01 01 06 01 07 07 01 02 09 01 00") + Chunk(10, commands) +
                      Bytes("10 01 03 14 01 01 18 01 01 19 01 01 1a 01 04 1b 01 0a 1c 01 0b "
                            "1d 01 02 00");
  TQorBattle battle;
  ReadRecord(battle, bytes);
  EXPECT_EQ(battle.AutoLayout, 1);
  EXPECT_EQ(battle.Chunk6, 7);
  EXPECT_EQ(battle.Layout, 2);
  EXPECT_EQ(battle.Chunk9, 0);
  EXPECT_EQ(battle.DefeatCommonEvent, 3);
  EXPECT_EQ(battle.SmallWindows, 1);
  EXPECT_EQ(battle.TranslucentWindows, 1);
  EXPECT_EQ(battle.DefeatTransfer, 1);
  EXPECT_EQ(battle.DefeatMap, 4);
  EXPECT_EQ(battle.DefeatX, 10);
  EXPECT_EQ(battle.DefeatY, 11);
  EXPECT_EQ(battle.DefeatDirection, 2);
  EXPECT_EQ(battle.Commands.GetByIndex(0)->Name, "At");
  EXPECT_EQ(battle.Commands.GetByID(3)->Kind, bkEscape);
  EXPECT_EQ(WriteRecord(battle), bytes);
}

// A new record holds one command, with ID 1 at position 0. Positions -1 and 1 are therefore the
// nearest misses on either side, and both lookups raise instead of returning null.
TEST(BattleSettings, CommandLookupsRaiseTheirMessage) {
  TQorBattle battle;
  const std::string message = "Event script referenced a battle command that does not exist.";
  EXPECT_EQ(battle.Commands.GetByIndex(0)->ID, 1);
  ExpectFailure<Exception>([&] { battle.Commands.GetByIndex(-1); }, message);
  ExpectFailure<Exception>([&] { battle.Commands.GetByIndex(1); }, message);
  ExpectFailure<Exception>([&] { battle.Commands.GetByID(2); }, message);
}

namespace {

// Positions for n battlers, no terrain, condition 0 unless named: hero x in the front row,
// hero y, hero y in condition 3, monster y.
struct TLayoutRow {
  int Formation;
  int N;
  // Each list needs N entries, because the test indexes them with an unchecked operator[] for k
  // from 0 to N - 1.
  std::vector<int> HeroX, HeroY, HeroYSurrounds, MonsterY;
};

// More battlers share the same span instead of widening it: from two up, hero x runs from 256 to
// 272 in formation 0 and from 248 to 272 in formation 2. A single battler stands mid-span, at 264
// or 260. When four heroes surround the monsters, neighbours pair up on one height, as in 112,
// 112, 157, 157, since they stand on opposite sides.
const TLayoutRow LayoutRows[] = {
    {0, 1, {264}, {134}, {134}, {134}},
    {0, 2, {256, 272}, {112, 157}, {134, 134}, {112, 157}},
    {0, 3, {256, 264, 272}, {112, 134, 157}, {112, 134, 157}, {112, 157, 134}},
    {0, 4, {256, 262, 267, 272}, {112, 127, 142, 157}, {112, 112, 157, 157}, {112, 146, 123, 157}},
    {0,
     5,
     {256, 260, 264, 268, 272},
     {112, 123, 134, 146, 157},
     {112, 127, 134, 142, 157},
     {112, 134, 157, 123, 146}},
    {0,
     6,
     {256, 256, 264, 264, 272, 272},
     {112, 112, 134, 134, 157, 157},
     {112, 112, 134, 134, 157, 157},
     {112, 130, 148, 121, 139, 157}},
    {0,
     7,
     {256, 260, 262, 264, 267, 268, 272},
     {112, 123, 127, 134, 142, 146, 157},
     {112, 123, 127, 134, 142, 146, 157},
     {112, 127, 142, 157, 123, 134, 157}},
    {0,
     8,
     {256, 256, 262, 262, 267, 267, 272, 272},
     {112, 112, 127, 127, 142, 142, 157, 157},
     {112, 112, 127, 127, 142, 142, 157, 157},
     {112, 124, 137, 150, 118, 131, 144, 156}},
    {2, 1, {260}, {143}, {143}, {143}},
    {2, 2, {248, 272}, {132, 155}, {143, 143}, {132, 155}},
    {2, 3, {248, 260, 272}, {132, 143, 155}, {132, 143, 155}, {132, 155, 143}},
    {2, 4, {248, 256, 264, 272}, {132, 139, 147, 155}, {132, 132, 155, 155}, {132, 149, 137, 155}},
    {2,
     5,
     {248, 254, 260, 266, 272},
     {132, 137, 143, 149, 155},
     {132, 139, 143, 147, 155},
     {132, 143, 155, 137, 149}},
    {2,
     6,
     {248, 248, 260, 260, 272, 272},
     {132, 132, 143, 143, 155, 155},
     {132, 132, 143, 143, 155, 155},
     {132, 141, 150, 136, 146, 155}},
    {2,
     7,
     {248, 254, 256, 260, 264, 266, 272},
     {132, 137, 139, 143, 147, 149, 155},
     {132, 137, 139, 143, 147, 149, 155},
     {132, 139, 147, 155, 137, 143, 155}},
    {2,
     8,
     {248, 248, 256, 256, 264, 264, 272, 272},
     {132, 132, 139, 139, 147, 147, 155, 155},
     {132, 132, 139, 139, 147, 147, 155, 155},
     {132, 138, 145, 151, 135, 141, 148, 154}},
};

} // namespace

TEST(BattleLayout, TablesGiveThePositionsOfOneToEightBattlers) {
  TQorBattle battle;
  for (const TLayoutRow& row : LayoutRows) {
    for (int k = 0; k < row.N; ++k) {
      // The same expectations run for 72 combinations, so a failure has to name its row and
      // battler.
      SCOPED_TRACE("formation " + std::to_string(row.Formation) + " n " + std::to_string(row.N) +
                   " k " + std::to_string(k));
      size_t i = static_cast<size_t>(k);
      EXPECT_EQ(battle.GetHeroBattleX(bcNormal, row.Formation, 0, row.N, k, 24), row.HeroX[i]);
      EXPECT_EQ(battle.GetHeroBattleX(bcPartyFirst, row.Formation, 0, row.N, k, 24), row.HeroX[i]);
      // The back row stands 24 pixels further right.
      EXPECT_EQ(battle.GetHeroBattleX(bcNormal, row.Formation, 0, row.N, k, 0), row.HeroX[i] + 24);
      EXPECT_EQ(battle.GetHeroBattleY(bcNormal, row.Formation, 0, row.N, k), row.HeroY[i]);
      EXPECT_EQ(battle.GetHeroBattleY(bcPartySurrounded, row.Formation, 0, row.N, k), row.HeroY[i]);
      EXPECT_EQ(battle.GetHeroBattleY(bcPartySurrounds, row.Formation, 0, row.N, k),
                row.HeroYSurrounds[i]);
      // Monsters do not fill the heights from top to bottom as heroes do. With three in formation
      // 0 they take 112, 157 and then 134, the third going between the first two.
      EXPECT_EQ(battle.GetMonsterBattleY(bcNormal, row.Formation, 0, row.N, k), row.MonsterY[i]);
      EXPECT_EQ(battle.GetMonsterBattleY(bcBackAttack, row.Formation, 0, row.N, k),
                row.MonsterY[i]);
      // In condition 4 the monsters use the table of heroes surrounding them.
      EXPECT_EQ(battle.GetMonsterBattleY(bcPartySurrounded, row.Formation, 0, row.N, k),
                row.HeroYSurrounds[i]);
    }
  }
}

TEST(BattleLayout, ConditionsPlaceHeroesAndMonstersOnTheirSides) {
  TQorBattle battle;
  // Four heroes, front row: f = 16, 10, 5, 0.
  const int f[4] = {16, 10, 5, 0};
  for (int k = 0; k < 4; ++k) {
    // A back attack moves the heroes to the left: f = 16 gives 40 and f = 0 gives 24. When they
    // surround, even heroes stay on the right and odd ones go left, so the four stand at 256, 58,
    // 267 and 48.
    EXPECT_EQ(battle.GetHeroBattleX(bcBackAttack, 0, 0, 4, k, 24), f[k] + 48 - 24);
    EXPECT_EQ(battle.GetHeroBattleX(bcPartySurrounds, 0, 0, 4, k, 24),
              k % 2 == 0 ? 320 - (f[k] + 48) : f[k] + 48);
    EXPECT_EQ(battle.GetHeroBattleX(bcPartySurrounded, 0, 0, 4, k, 24), 148);
  }
  // Three monsters half 20 wide: f = 16, 8, 0.
  const int g[3] = {16, 8, 0};
  for (int k = 0; k < 3; ++k) {
    // The half width is added to the offset, so the monster with offset 0 stands at 20 and its
    // left edge touches the screen's edge. A back attack mirrors this across the 320 pixel width:
    // 36 becomes 284.
    EXPECT_EQ(battle.GetMonsterBattleX(bcNormal, 0, 0, 3, k, 20), g[k] + 20);
    EXPECT_EQ(battle.GetMonsterBattleX(bcPartyFirst, 0, 0, 3, k, 20), g[k] + 20);
    EXPECT_EQ(battle.GetMonsterBattleX(bcBackAttack, 0, 0, 3, k, 20), 320 - (g[k] + 20));
    EXPECT_EQ(battle.GetMonsterBattleX(bcPartySurrounds, 0, 0, 3, k, 20), k % 2 == 0 ? 144 : 176);
    EXPECT_EQ(battle.GetMonsterBattleX(bcPartySurrounded, 0, 0, 3, k, 20),
              k % 2 == 0 ? 320 - (g[k] + 36) : g[k] + 36);
  }
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(battle.GetMonsterFacing(bcNormal, k), 0);
    // Facing cannot be derived from x alone: bcPartyFirst keeps the monster positions of bcNormal
    // but turns the monsters to 1.
    for (int c : {bcPartyFirst, bcBackAttack, bcPartySurrounds})
      EXPECT_EQ(battle.GetMonsterFacing(c, k), 1);
    EXPECT_EQ(battle.GetMonsterFacing(bcPartySurrounded, k), k % 2 == 0 ? 1 : 0);
  }
}

// The count is clamped to 1 to 8 first, and the index then to 0 to count - 1. The order matters
// for count 9 with index 8: the index fits the raw count but must become 7 once the count is 8.
TEST(BattleLayout, CountAndIndexAreBroughtIntoTheTables) {
  TQorBattle battle;
  struct TCase {
    int N, K, AsN, AsK;
  };
  for (const TCase& c : {TCase{0, 0, 1, 0}, TCase{-3, 2, 1, 0}, TCase{9, 8, 8, 7},
                         TCase{100, -1, 8, 0}, TCase{4, 5, 4, 3}, TCase{2, -7, 2, 0}}) {
    SCOPED_TRACE(std::to_string(c.N) + " " + std::to_string(c.K));
    for (int condition = 0; condition <= 4; ++condition) {
      for (int formation : {0, 2}) {
        EXPECT_EQ(battle.GetHeroBattleX(condition, formation, 0, c.N, c.K, 24),
                  battle.GetHeroBattleX(condition, formation, 0, c.AsN, c.AsK, 24));
        EXPECT_EQ(battle.GetHeroBattleY(condition, formation, 0, c.N, c.K),
                  battle.GetHeroBattleY(condition, formation, 0, c.AsN, c.AsK));
        EXPECT_EQ(battle.GetMonsterBattleX(condition, formation, 0, c.N, c.K, 8),
                  battle.GetMonsterBattleX(condition, formation, 0, c.AsN, c.AsK, 8));
        EXPECT_EQ(battle.GetMonsterBattleY(condition, formation, 0, c.N, c.K),
                  battle.GetMonsterBattleY(condition, formation, 0, c.AsN, c.AsK));
      }
    }
  }
}

TEST(BattleLayout, TerrainGivesTopAngleAndWidth) {
  TQorDataBase db;
  TQorGroundItem* ground = DBGround->GetOrCreate(1);
  ground->LayoutTop = 100;
  ground->LayoutAngle = 0;
  // Width 32000 spreads the two heroes over 32 pixels, from 240 to 272, with the right end where
  // it is without terrain. Angle 0 removes the vertical spread, so the second battler also stands
  // at the top value, 100.
  ground->LayoutWidth = 32000;
  TQorBattle battle;
  // Terrain 1 in formation 2: its own values, not the wide ones.
  EXPECT_EQ(battle.GetHeroBattleX(bcNormal, 2, 1, 2, 0, 24), 240);
  EXPECT_EQ(battle.GetHeroBattleX(bcNormal, 2, 1, 2, 1, 24), 272);
  EXPECT_EQ(battle.GetHeroBattleY(bcNormal, 2, 1, 2, 1), 100);
  // The 32 pixel spread plus the half width 10.
  EXPECT_EQ(battle.GetMonsterBattleX(bcNormal, 0, 1, 2, 0, 10), 42);
  EXPECT_EQ(battle.GetMonsterBattleY(bcNormal, 0, 1, 2, 1), 100);
  // No terrain, or one the database lacks: the formation's values.
  for (int terrain : {0, -1, 5}) {
    EXPECT_EQ(battle.GetHeroBattleX(bcNormal, 2, terrain, 2, 0, 24), 248);
    EXPECT_EQ(battle.GetHeroBattleY(bcNormal, 2, terrain, 2, 1), 155);
  }
}
