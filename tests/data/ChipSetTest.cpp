/*
 * Runs tile ids through the item's index function and the painter's, then checks what the terrain
 * and passability lookups answer for them. The stream tests load hand-written chunk lists, each
 * chunk an id, a length and its data, with a 00 at the end, and check what is read or written. A
 * table that is absent or has the wrong length falls back to its defaults, and a default table is
 * not written.
 */
#include "HexFixture.h"

#include "data/MapEditUtils.h"
#include "data/QD_ChipSet.h"

#include <gtest/gtest.h>

namespace {

// A tileset whose tables tell every entry apart: terrain 1000 + index, lower passability
// index, upper passability 100 + index.
void Number(TQorChipSetItem& chipSet) {
  for (int i = 0; i < LowerTileCount; ++i) {
    chipSet.Terrain[static_cast<size_t>(i)] = static_cast<int16_t>(1000 + i);
    chipSet.LowerPassability[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  }
  for (int i = 0; i < UpperTileCount; ++i)
    chipSet.UpperPassability[static_cast<size_t>(i)] = static_cast<uint8_t>(100 + i);
}

TEST(ChipSet, TileIdsMapToTableEntries) {
  struct TCase {
    int32_t TileId;
    int Index;     // TQorChipSetItem::TileIndexOf
    int EditIndex; // the painter's EditTileIndexOf
  };
  // The two indexes part where TileIndexOf has no entry or folds ids together. The painter's
  // values go on in steps of 50 ids, so 3150 gives 3 + 150 / 50 = 6 where TileIndexOf gives -1.
  // From 5000 on they go in steps of one, so 10000 gives 18 + 5000 = 5018 where TileIndexOf starts
  // again at 0.
  const TCase cases[] = {
      {0, 0, 0},           {999, 0, 0},      {1000, 1, 1},       {2999, 2, 2},
      {3000, 3, 3},        {3049, 3, 3},     {3050, 4, 4},       {3149, 5, 5},
      {3150, -1, 6},       {3999, -1, 22},   {4000, 6, 6},       {4599, 17, 17},
      {4600, -1, 18},      {4999, -1, 25},   {5000, 18, 18},     {5143, 161, 161},
      {5200, 218, 218},    {10000, 0, 5018}, {10143, 143, 5161}, {10200, 143, 5218},
      {65535, 143, 60553}, {-1, 0, -1},
  };
  TQorChipSetItem chipSet(1);
  Number(chipSet);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.TileId);
    EXPECT_EQ(TQorChipSetItem::TileIndexOf(c.TileId), c.Index);
    EXPECT_EQ(EditTileIndexOf(c.TileId), c.EditIndex);
    // An invalid tile (index -1) has terrain 0 and is passable nowhere.
    bool lower = c.Index >= 0 && c.Index < LowerTileCount;
    // One index serves both layers' tables: id 10000 has index 0 and reads terrain 1000 as well as
    // upper passability 100, while id 5200 with index 218 lies past both tables and reads 0.
    EXPECT_EQ(chipSet.GetTerrainOfTile(c.TileId), lower ? 1000 + c.Index : 0);
    EXPECT_EQ(chipSet.GetLowerPassability(c.TileId), lower ? c.Index : 0);
    EXPECT_EQ(chipSet.GetUpperPassability(c.TileId),
              c.Index >= 0 && c.Index < UpperTileCount ? 100 + c.Index : 0);
  }
  EXPECT_EQ(chipSet.GetTerrainAt(-1), 0);
  EXPECT_EQ(chipSet.GetLowerPassabilityAt(162), 0);
  EXPECT_EQ(chipSet.GetUpperPassabilityAt(144), 0);
}

TEST(ChipSet, FirstTileIdOfEachKind) {
  const int32_t firsts[][2] = {{0, 0},    {2, 2000},  {3, 3000},  {5, 3100},
                               {6, 4000}, {17, 4550}, {18, 5000}, {161, 5143}};
  for (const auto& f : firsts) {
    EXPECT_EQ(FirstTileIdOf(f[0]), f[1]) << f[0];
    EXPECT_EQ(EditTileIndexOf(FirstTileIdOf(f[0])), f[0]);
  }
}

TEST(ChipSet, EmptyRecordIsPassableEverywhere) {
  TQorChipSetItem chipSet(1);
  // Spoils one entry first, so the 15 read below shows that loading restores the defaults.
  chipSet.LowerPassability[3] = 0;
  TMemoryStream in(Bytes("00"));
  chipSet.LoadFromStream(in);
  for (int i = 0; i < LowerTileCount; ++i) {
    EXPECT_EQ(chipSet.GetLowerPassabilityAt(i), 15);
    EXPECT_EQ(chipSet.GetTerrainAt(i), 1);
  }
  EXPECT_EQ(chipSet.GetUpperPassabilityAt(0), 31);
  for (int i = 1; i < UpperTileCount; ++i) EXPECT_EQ(chipSet.GetUpperPassabilityAt(i), 15);
  EXPECT_EQ(chipSet.AnimationType, 0);
  EXPECT_EQ(chipSet.AnimationSpeed, 0);
}

TEST(ChipSet, TablesOfTheWrongLengthKeepTheirDefaults) {
  // Chunk 4 with 161 bytes, chunk 5 with 144 bytes of 0x0b.
  std::string bytes = Bytes("04 81 21");
  // Zeros would show in the checks if this table were taken over. The length bytes 81 21 carry 7
  // bits each: 1 * 128 + 33 = 161, one short of the 162 entries.
  bytes.append(161, '\0');
  bytes += Bytes("05 81 10");
  bytes.append(144, '\x0b');
  // Shows that the reader skipped exactly the 161 bytes and still finds the chunks after them.
  bytes += Bytes("0b 01 01 00");
  TQorChipSetItem chipSet(1);
  TMemoryStream in(bytes);
  chipSet.LoadFromStream(in);
  EXPECT_EQ(chipSet.GetLowerPassabilityAt(0), 15);
  EXPECT_EQ(chipSet.GetUpperPassabilityAt(0), 11);
  EXPECT_EQ(chipSet.GetUpperPassabilityAt(143), 11);
  EXPECT_EQ(chipSet.AnimationType, 1);
}

TEST(ChipSet, WriterLeavesOutDefaultTables) {
  TQorChipSetItem chipSet(1);
  chipSet.UpperPassability[0] = 0;
  TMemoryStream out;
  chipSet.SaveToStream(out);
  EXPECT_EQ(Hex(out.Bytes()), "00");

  // One more changed entry puts the whole table in the record, which is why entry 0 comes back as
  // 0 below.
  chipSet.UpperPassability[143] = 7;
  chipSet.Terrain[161] = -2;
  chipSet.GraphicName = std::string(1, 'W');
  TMemoryStream written;
  chipSet.SaveToStream(written);
  written.SetPosition(0);
  TQorChipSetItem copy(1);
  copy.LoadFromStream(written);
  EXPECT_EQ(copy.GraphicName, "W");
  EXPECT_EQ(copy.GetTerrainAt(161), -2);
  EXPECT_EQ(copy.GetUpperPassabilityAt(143), 7);
  EXPECT_EQ(copy.GetUpperPassabilityAt(0), 0);
  EXPECT_EQ(copy.GetLowerPassabilityAt(0), 15);
  // Chunk 2 with its name, chunk 3 of 324 bytes, no chunk 4, chunk 5 of 144 bytes.
  EXPECT_EQ(written.GetSize(), 3 + 3 + 324 + 3 + 144 + 1);
}

TEST(ChipSet, MissingTilesetRaisesItsMessage) {
  TQorChipSet table;
  table.Reset(2);
  EXPECT_EQ(table.GetByID(2)->ID, 2);
  ExpectFailure<Exception>([&] { table.GetByID(3); },
                           "Event script referenced a tileset that does not exist.");
}

} // namespace
