/*
 * Checks how a map file becomes a TQorMap and how a map is written back. Many tests write a hex
 * record as map 1 into a temporary game folder, let LoadMap read it, then look at the fields and
 * the two tile layers. Others save a map and compare its bytes, or a second map loaded from them.
 * One puts recording fakes in place of the graphics to see the order of the calls. LoadMap depends
 * on the global GameFolder, which must name the temporary folder first and is emptied afterwards.
 */
#include "HexFixture.h"

#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "data/RuntimeData.h"
#include "platform/PlatformFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 3 x 2 map whose lower cells are 5000 + x + 3y; scroll type ss.
std::string ThreeByTwo(const char* scrollType = "00") {
  // A chunk is an id, a size and its data: 02 01 03 makes the width 3 and 03 01 02 the height 2.
  // Chunk 47 has 0c = 12 bytes, six 16-bit tiles with the low byte first, so 88 13 is 0x1388 =
  // 5000. The last 00 ends the record.
  return "02 01 03 03 01 02 0b 01 " + std::string(scrollType) +
         " 47 0c 88 13 89 13 8a 13 8b 13 8c 13 8d 13 00";
}

// Records what the map asks of the graphics.
class TFakeChipSetGraphic : public TMapChipSetGraphic {
public:
  explicit TFakeChipSetGraphic(std::vector<std::string>& log) : Log(log) {}
  void SetChipSet(TQorChipSetItem* chipSet) override {
    Log.push_back("SetChipSet " + std::to_string(chipSet->ID));
  }
  int32_t GetAutoTileLink(int) const override { return -1; }
  std::vector<std::string>& Log;
};

class TFakeCharSetCache : public TMapCharSetCache {
public:
  explicit TFakeCharSetCache(std::vector<std::string>& log) : Log(log) {}
  void ClearMarks() override { Log.push_back("ClearMarks"); }
  int Acquire(const std::string& name) override {
    // Logged before the throw, so a name that fails still shows in the log.
    Log.push_back("Acquire " + name);
    if (name == "Bad") throw Exception("no such image");
    return 0;
  }
  void Purge() override { Log.push_back("Purge"); }
  std::vector<std::string>& Log;
};

// Load may run several times in one test: each call replaces file 1 and reads into the same Map,
// so anything an earlier load left behind would show.
class MapFile : public ::testing::Test {
protected:
  void SetUp() override { GameFolder = Temp.Path(); }
  void TearDown() override { GameFolder.clear(); }

  // Writes map file 1 from the hex of its record and loads it.
  void Load(const std::string& recordHex) {
    Temp.Write("Map0001.qmu", Bytes(SignatureHex("QorMapUnit") + recordHex));
    Map.LoadMap(1);
  }

  TTempFolder Temp;
  TQorDataBase DataBase;
  TQorMap Map{0};
};

TEST_F(MapFile, EmptyRecordGivesTheDefaultMap) {
  Load("00");
  EXPECT_EQ(Map.ID, 1);
  EXPECT_EQ(Map.ChipSetId, 1);
  EXPECT_EQ(Map.Width, 20);
  EXPECT_EQ(Map.Height, 15);
  EXPECT_EQ(Map.LowerLayer.GetTile(19, 14), 0);
  EXPECT_EQ(Map.UpperLayer.GetTile(0, 0), 10000);
  EXPECT_EQ(Map.UpperLayer.GetTile(19, 14), 10000);
  EXPECT_EQ(Map.LowerLayer.GetTile(20, 0), -1);
  EXPECT_EQ(Map.RoomWidth, 4);
  EXPECT_EQ(Map.RoomHeight, 2);
  EXPECT_EQ(Map.ClearBorder, 1);
  EXPECT_EQ(Map.Events.GetCount(), 0);
}

TEST_F(MapFile, CellsAreReadRowByRow) {
  Load(ThreeByTwo());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Map.LowerLayer.GetTile(x, y), 5000 + x + 3 * y);
  // The upper layer had no chunk: it keeps its 20 x 15 cells.
  EXPECT_EQ(Map.UpperLayer.Width, 20);
  EXPECT_EQ(Map.UpperLayer.GetTile(10, 10), 10000);
}

// Scroll type 1 wraps y, 2 wraps x and 3 both; outside on an axis that does not wrap the answer is
// -1. The remainder has to come out non-negative: x = -4 in width 3 is column 2, tile 5002. With
// type 3, (25, -7) is column 1, row 1: 5000 + 1 + 3 = 5004.
TEST_F(MapFile, GetTileWrapsByWholeLayersOnALoopingAxis) {
  struct TCase {
    const char* ScrollType;
    int32_t X, Y, Tile;
  };
  // Cells several layers away too: a small looping map fills a view wider than itself.
  const TCase cases[] = {
      {"00", -1, 0, -1},   {"00", 3, 0, -1},     {"02", -1, 1, 5005}, {"02", 3, 1, 5003},
      {"02", -4, 0, 5002}, {"02", 6, 0, 5000},   {"02", 1, -1, -1},   {"01", 1, -1, 5004},
      {"01", 1, 2, 5001},  {"01", 1, 4, 5001},   {"01", -1, 0, -1},   {"03", -1, -1, 5005},
      {"03", 3, 2, 5000},  {"03", -4, -1, 5005}, {"03", 2, 1, 5005},  {"03", 25, -7, 5004},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.ScrollType) + " " + std::to_string(c.X) + "," + std::to_string(c.Y));
    Load(ThreeByTwo(c.ScrollType));
    EXPECT_EQ(Map.LowerLayer.GetTile(c.X, c.Y), c.Tile);
  }
}

// GetTile wraps but SetTile does not: wrapped, the first three writes would hit (2, 0), (0, 1) and
// (0, 0). The write at (1, 1) lands in Cells[1 + 3 * 1], index 4.
TEST_F(MapFile, SetTileOutsideChangesNothingAlsoWhenLooping) {
  Load(ThreeByTwo("03"));
  Map.LowerLayer.SetTile(-1, 0, 1);
  Map.LowerLayer.SetTile(3, 1, 1);
  Map.LowerLayer.SetTile(0, 2, 1);
  Map.LowerLayer.SetTile(1, 1, 42);
  std::vector<TTileId> expected = {5000, 5001, 5002, 5003, 42, 5005};
  EXPECT_EQ(Map.LowerLayer.Cells, expected);
}

TEST_F(MapFile, LayerChunkOfTheWrongSizeLeavesTheDefault) {
  // 0a is 10 bytes, five tiles, where 3 x 2 needs 12 bytes. The tiles are dropped as a whole, yet
  // the layer takes the map's size.
  Load("02 01 03 03 01 02 47 0a 88 13 89 13 8a 13 8b 13 8c 13 00");
  EXPECT_EQ(Map.LowerLayer.Width, 3);
  EXPECT_EQ(Map.LowerLayer.Height, 2);
  EXPECT_EQ(Map.LowerLayer.Cells, std::vector<TTileId>(6, 0));
}

TEST_F(MapFile, WithoutALayerChunkTheLayerKeepsItsDefaultSize) {
  Load("02 01 1e 03 01 14 00");
  // A layer takes the map's size when its chunk is read. This map is 30 x 20 but its lower layer
  // stays 20 x 15, so (25, 0) and (0, 17) are inside the map and outside the layer.
  EXPECT_EQ(Map.Width, 30);
  EXPECT_EQ(Map.LowerLayer.Width, 20);
  EXPECT_EQ(Map.LowerLayer.GetTile(19, 14), 0);
  EXPECT_EQ(Map.LowerLayer.GetTile(25, 0), -1);
  EXPECT_EQ(Map.LowerLayer.GetTile(0, 17), -1);
}

// Numbers hold seven bits a byte, high group first. 8f ff ff ff 7f is -1 in 32 bits, and a0 01 is
// 32 * 128 + 1 = 4097. 84 80 00 is 65536: squared it is 2^32, which is 0 in 32 bits, so the
// product needs a wider type to be refused. The limit holds with and without a layer chunk.
TEST_F(MapFile, SizesBelowOneOrAboveTheCellLimitAreRefused) {
  for (const char* hex : {"02 01 00 00", "03 05 8f ff ff ff 7f 00", "02 01 00 47 00 00",
                          "02 02 a0 01 03 02 a0 01 47 00 00", "02 02 a0 01 03 02 a0 01 00",
                          "02 03 84 80 00 03 03 84 80 00 00"}) {
    SCOPED_TRACE(hex);
    ExpectReadError([&] { Load(hex); });
  }
  // 4096 x 4096 is the largest map.
  Load("02 02 a0 00 03 02 a0 00 00");
  EXPECT_EQ(Map.Width, 4096);
}

TEST_F(MapFile, ClearZeroesTheGeneratorTiles) {
  std::string tiles;
  // The braces build a two-character string, a 16-bit value with its low byte first; parentheses
  // would pick the count-and-character constructor. 18 values make 36 bytes, the 24 in the chunk
  // header.
  for (int i = 1; i <= 18; ++i) tiles += Hex(std::string{static_cast<char>(i), '\0'}) + " ";
  Load("3c 24 " + Hex(std::string(36, '\x07')) + " 3e 24 " + tiles + "00");
  EXPECT_EQ(Map.GetGeneratorTile(0), 1);
  EXPECT_EQ(Map.GetGeneratorTile(17), 18);
  EXPECT_EQ(Map.GetGeneratorTile(18), 0);
  EXPECT_EQ(Map.GetGeneratorTile(-1), 0);
  EXPECT_EQ(Map.Chunk60[35], 7);
  Load("00");
  EXPECT_EQ(Map.GetGeneratorTile(0), 0);
  EXPECT_EQ(Map.Chunk60[35], 0);
}

TEST_F(MapFile, MapFileNamesHaveFourOrMoreDigits) {
  EXPECT_EQ(MapFileName(7), "Map0007.qmu");
  EXPECT_EQ(MapFileName(12345), "Map12345.qmu");
  Temp.Write("map0007.QMU", Bytes(SignatureHex("QorMapUnit") + "02 01 07 00"));
  Temp.Write("Map12345.qmu", Bytes(SignatureHex("QorMapUnit") + "02 01 08 00"));
  Map.LoadMap(7);
  EXPECT_EQ(Map.ID, 7);
  EXPECT_EQ(Map.Width, 7);
  Map.LoadMap(12345);
  EXPECT_EQ(Map.ID, 12345);
  EXPECT_EQ(Map.Width, 8);
}

TEST_F(MapFile, LoadFailures) {
  ExpectFailure<EFOpenError>([&] { Map.LoadMap(3); },
                             "Cannot open file \"" + Temp.Path() + "Map0003.qmu\".");
  Temp.Write("Map0004.qmu", Bytes(SignatureHex("QorMapunit") + "00"));
  ExpectFailure<EReadError>([&] { Map.LoadMap(4); },
                            "Event script referenced a \"shigunichi\" that does not exist.");
  ExpectReadError([&] { Load("02 01"); });
  ExpectFailure<Exception>([&] { Load("01 01 02 00"); },
                           "Event script referenced a tileset that does not exist.");
}

TEST_F(MapFile, LoadingHandsTheTilesetAndCharacterSetsToTheGraphics) {
  std::vector<std::string> log;
  TFakeChipSetGraphic tiles(log);
  TFakeCharSetCache charSets(log);
  Map.ChipSetGraphic = &tiles;
  Map.CharSetCache = &charSets;
  // Tileset 2 has to exist before the load, which otherwise fails with the tileset error.
  DBChipSet->Reset(2);
  // Event 1: pages "A" and none; event 2: page "B".
  Load("01 01 02 51 17 02 01 05 08 02 01 15 01 41 00 02 00 00 02 05 06 01 01 15 01 42 00 00 00");
  EXPECT_EQ(log, (std::vector<std::string>{"SetChipSet 2", "ClearMarks", "Acquire A", "Acquire B",
                                           "Purge"}));
  // A sheet that fails to load still ends with the purge.
  log.clear();
  // Without chunk 01 the tileset is back to 1. The exception still reaches the caller after Purge
  // has run.
  ExpectFailure<Exception>([&] { Load("51 0d 01 01 05 08 01 01 15 03 42 61 64 00 00 00"); },
                           "no such image");
  EXPECT_EQ(log, (std::vector<std::string>{"SetChipSet 1", "ClearMarks", "Acquire Bad", "Purge"}));
}

TEST_F(MapFile, WriterOutputOfASmallMap) {
  Load(ThreeByTwo());
  TMemoryStream out;
  // SaveToStream writes the bare record without a signature. The tileset id and the upper layer,
  // both still at their defaults, get no chunk, while scroll type 0, the three zero buffers and
  // the empty event list (51 01 00) are written.
  Map.SaveToStream(out);
  std::string zeros36 = Hex(std::string(36, '\0'));
  EXPECT_EQ(Hex(out.Bytes()), "02 01 03 03 01 02 0b 01 00 32 01 02 3c 24 " + zeros36 + " 3d 24 " +
                                  zeros36 + " 3e 24 " + zeros36 +
                                  " 47 0c 88 13 89 13 8a 13 8b 13 8c 13 8d 13 51 01 00 00");
}

TEST_F(MapFile, SaveToFileRaisesTheEditCounterAndReadsBack) {
  Load(ThreeByTwo("02"));
  Map.UpperLayer.Resize(3, 2);
  Map.UpperLayer.SetTile(2, 1, 10005);
  Map.Events.GetOrCreate(4)->X = 2;
  Map.SaveToFile(Temp.Path() + "Map0002.qmu");
  EXPECT_EQ(Map.EditCounter, 1);
  TQorMap copy(0);
  copy.LoadMap(2);
  EXPECT_EQ(copy.EditCounter, 1);
  EXPECT_EQ(copy.ScrollType, 2);
  EXPECT_TRUE(copy.LowerLayer.WrapX);
  EXPECT_EQ(copy.LowerLayer.Cells, Map.LowerLayer.Cells);
  EXPECT_EQ(copy.UpperLayer.GetTile(2, 1), 10005);
  EXPECT_EQ(copy.Events.GetByID(4)->X, 2);
}

// Events whose pages set every kind of field, differently for each seed: a name, a place, a
// sheet, a condition, a script with a long line, a route.
void AddEvents(TQorMap& map, const std::vector<std::pair<int32_t, int>>& idsAndPages, int seed) {
  for (const auto& [id, pageCount] : idsAndPages) {
    TQorEventItem& event = *map.Events.GetOrCreate(id);
    event.Name = seed % 2 ? "Keeper " + std::to_string(id) : "";
    event.X = id + seed;
    event.Y = seed;
    event.Pages.Clear();
    for (int p = 1; p <= pageCount; ++p) {
      TQorEventPageItem& page = *event.Pages.GetOrCreate(p * (seed + 1));
      // Seed 2 with p = 1 gives 3 % 3 = 0, so the one page of the third map is such a page.
      if ((p + seed) % 3 == 0) continue; // a page of defaults
      page.SpriteFile = "Sheet" + std::to_string(seed + p);
      page.SpriteIndex = p;
      page.Direction = static_cast<uint8_t>(p % 4);
      page.Trigger = static_cast<uint8_t>(seed % 5);
      page.MoveKind = 6;
      page.Condition.Flags = static_cast<uint8_t>(0x01 << (p % 7));
      page.Condition.SwitchA = seed + p;
      page.Condition.Variable = p;
      page.Script.Clear();
      for (int l = 0; l < p + seed; ++l) {
        TQorEventScriptLine& line = *page.Script.Add();
        line.Code = 10110 + l;
        line.Indent = l % 2;
        line.Text = std::string(static_cast<size_t>(20 * l), static_cast<char>('a' + seed));
        line.SetParamCount(l * 3);
        for (int i = 0; i < l * 3; ++i) line.SetParam(i, i * seed - 2);
      }
      const std::string route(static_cast<size_t>(p + seed), '\x0b');
      page.MoveRoute.SetCommands(reinterpret_cast<const uint8_t*>(route.data()),
                                 static_cast<int32_t>(route.size()));
    }
  }
}

std::string Written(TQorMap& map) {
  TMemoryStream out;
  map.SaveToStream(out);
  return out.Bytes();
}

TEST_F(MapFile, AMapReadOverAnotherIsTheMapAReadAloneGives) {
  // Maps of more events and pages than the one before, of fewer, of none, and one cut short.
  const std::vector<std::vector<std::pair<int32_t, int>>> maps = {
      {{1, 3}, {2, 1}, {4, 2}}, {{1, 1}, {2, 4}, {3, 2}, {7, 3}, {8, 0}}, {{2, 1}}, {}};
  for (size_t m = 0; m < maps.size(); ++m) {
    TQorMap map(0);
    AddEvents(map, maps[m], static_cast<int>(m));
    map.SaveToFile(Temp.Path() + MapFileName(static_cast<int32_t>(m + 1)));
  }
  // One map cut short inside its events.
  const std::string whole = ReadWholeFile(Temp.Path() + MapFileName(2));
  Temp.Write(MapFileName(9), whole.substr(0, whole.size() - 60));
  // Covers growing, shrinking, loading the same map twice, passing through the empty map 4, and
  // reading map 1 after file 9 has failed partway.
  const int32_t sequences[][3] = {{1, 2, 3}, {2, 1, 1}, {2, 3, 2}, {1, 4, 2}, {2, 9, 1}};
  for (const auto& sequence : sequences) {
    SCOPED_TRACE(std::to_string(sequence[0]) + " " + std::to_string(sequence[1]) + " " +
                 std::to_string(sequence[2]));
    TQorMap map(0);
    for (int32_t id : sequence) {
      try {
        map.LoadMap(id);
      } catch (const Exception&) {
        // Only file 9 may fail. There is nothing to compare then, and the next id is read over
        // whatever the failed load left in map.
        EXPECT_EQ(id, 9);
        continue;
      }
      // Some lines built, as a run builds those of the scripts it runs.
      for (int e = 0; e < map.Events.GetCount(); e += 2)
        for (int p = 0; p < map.Events.GetItem(e)->Pages.GetCount(); ++p)
          map.Events.GetItem(e)->Pages.GetItem(p)->Script.GetLine(0);
      TQorMap alone(0);
      alone.LoadMap(id);
      EXPECT_EQ(Hex(Written(map)), Hex(Written(alone))) << "map " << id;
    }
  }
}

TEST(MapLayer, ResizeKeepsTheOverlapAndFillsTheRest) {
  TQorMapLayer layer(nullptr, 7);
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) layer.SetTile(x, y, 100 + x + 20 * y);
  // 10 x 30 has the same 300 cells as 20 x 15, so leaving the cells where they are would pass a
  // count check but put old cell 10, tile 110, at (0, 1), where 120 belongs.
  layer.Resize(10, 30);
  EXPECT_EQ(layer.Width, 10);
  EXPECT_EQ(layer.Height, 30);
  EXPECT_EQ(layer.GetTile(9, 14), 100 + 9 + 20 * 14);
  EXPECT_EQ(layer.GetTile(0, 1), 120);
  EXPECT_EQ(layer.GetTile(0, 15), 7);
  EXPECT_EQ(layer.GetTile(9, 29), 7);
  EXPECT_EQ(layer.GetTile(10, 0), -1);
  layer.Fill();
  EXPECT_EQ(layer.GetTile(9, 14), 7);
  layer.Reset();
  EXPECT_EQ(layer.Width, 20);
  EXPECT_EQ(layer.Cells.size(), 300u);
}

} // namespace
