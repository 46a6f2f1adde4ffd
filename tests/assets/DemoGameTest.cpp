// The game folders the build makes (the demo and the fixtures): they load through the player's
// readers, every file their data names is in the folder, every record they refer to exists,
// the teleports land on passable tiles, and a second build gives the same bytes.
#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_BattleMyCharacter.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_Item.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/QD_MonGroup.h"
#include "data/QD_Monster.h"
#include "data/QD_Player.h"
#include "data/QD_Skill.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "data/RuntimeData.h"

#include "platform/Random.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

namespace {

// One built game folder and the sources it came from. The load and content tests need only Name;
// the other fields feed the test that builds the folder a second time.
struct TGameSource {
  const char* Name;                              // the folder under the build folder
  const char* SourceDir;                         // under the source folder: MOLVEN.ini
  const char* DataBase;                          // under the source folder
  const char* MapTree;                           // under the source folder
  std::vector<std::pair<int, const char*>> Maps; // map id, source under the source folder
};

const TGameSource Games[] = {
    {"demo",
     "demo",
     "demo/data/Database.json",
     "demo/data/MapTree.json",
     {{1, "demo/maps/Town.txt"},
      {2, "demo/maps/Field.txt"},
      {3, "demo/maps/Cave.txt"},
      {5, "demo/maps/House.txt"},
      {6, "demo/maps/Depths.txt"}}},
    {"fixtures/basic",
     "tests/fixtures/basic",
     "tests/fixtures/basic/Database.json",
     "tests/fixtures/basic/MapTree.json",
     {{1, "tests/fixtures/basic/Room.txt"}}},
};

// GoogleTest finds this by argument lookup and prints the folder name for a parameter instead of
// the raw bytes of the struct.
void PrintTo(const TGameSource& game, std::ostream* os) {
  *os << game.Name;
}

// A file that the data names, with the subfolder and extensions to look for. From says which
// record named it and is used only in the failure message.
struct TRef {
  std::string Name, Folder;
  const TExtensionList* Extensions;
  std::string From;
};

// The party can stand on the tile: the upper tile decides unless it is drawn above, then the
// lower one; some side must be open.
bool IsPassable(const TQorMap& map, const TQorChipSetItem& chipSet, int32_t x, int32_t y) {
  // A tile outside the map counts as blocked. This keeps GetTile inside the layers and lets the
  // flood walk below ask about neighbours at the map's edge.
  if (x < 0 || y < 0 || x >= map.Width || y >= map.Height) return false;
  uint8_t upper = chipSet.GetUpperPassability(map.UpperLayer.GetTile(x, y));
  // The low four bits are the open sides. With PassAbove clear and those bits 0, the tile blocks
  // whatever lies below it; with PassAbove set, a lower value of 5 passes, since 5 & 15 is not 0.
  if ((upper & PassAbove) == 0) return (upper & 15) != 0;
  return (chipSet.GetLowerPassability(map.LowerLayer.GetTile(x, y)) & 15) != 0;
}

// Loads a whole game folder afresh for each test, so a test that changes a map, as the generated
// layouts do, leaves the others unaffected. The readers find their files through the program-wide
// GameFolder, which is switched for the length of the test.
class GameFolderTest : public ::testing::TestWithParam<TGameSource> {
protected:
  void SetUp() override {
    Saved = GameFolder;
    GameFolder = std::string(MOLVEN_BINARY_DIR) + "/" + GetParam().Name + "/";
    Data = std::make_unique<TQorDataBase>();
    Data->Load();
    Tree.Load();
    for (const TQorMapTreeItem* node : Tree.TreeOrder) {
      // An area is a rectangle on its parent map and has no map file of its own, so it gets no
      // entry in Maps.
      if (node->IsArea()) continue;
      // A fatal failure here ends SetUp and skips the test body, but GoogleTest still runs
      // TearDown, so GameFolder is put back.
      ASSERT_FALSE(FindGameFile(MapFileName(node->ID)).empty()) << "map " << node->ID;
      auto map = std::make_unique<TQorMap>(node->ID);
      map->LoadMap(node->ID);
      Maps[node->ID] = std::move(map);
    }
  }
  void TearDown() override {
    Data.reset();
    GameFolder = Saved;
  }

  // Calls each once for every script line of every event page, in ascending map id because Maps is
  // ordered. The map, event and page are passed along so that a check can also look at the line's
  // surroundings.
  template <class TEach> void ForEachScriptLine(TEach each) const {
    for (const auto& [id, map] : Maps)
      for (int e = 0; e < map->Events.GetCount(); ++e) {
        const TQorEventItem& event = *map->Events.GetItem(e);
        for (int p = 0; p < event.Pages.GetCount(); ++p) {
          const TQorEventPageItem& page = *event.Pages.GetItem(p);
          for (int l = 0; l < page.Script.GetCount(); ++l)
            each(*map, event, page, *page.Script.GetLine(l));
        }
      }
  }

  std::string Saved;
  std::unique_ptr<TQorDataBase> Data;
  TQorMapTree Tree;
  // Keyed by map id and filled from the map tree, so a failed lookup means that the id is not a
  // map of this game.
  std::map<int32_t, std::unique_ptr<TQorMap>> Maps;
};

TEST_P(GameFolderTest, LoadsThroughThePlayersReaders) {
  EXPECT_TRUE(IsFullPackage());
  EXPECT_EQ(DBVocabulary->GetTerm(114), "New Game");
  EXPECT_GE(DBPlayer->GetCount(), 1);
  EXPECT_GE(DBChipSet->GetCount(), 1);
  ASSERT_FALSE(Maps.empty());
  for (const TQorMapTreeItem* node : Tree.TreeOrder) {
    if (!node->IsArea()) continue;
    // The parent must itself be a loaded map; an area placed under another area fails here. The
    // check is fatal because the lines below use the parent's size.
    auto parent = Maps.find(node->Parent);
    ASSERT_NE(parent, Maps.end()) << "area " << node->Name;
    // The rectangle is read as left, top, right, bottom, with right and bottom one past the area.
    // On a map 20 wide a right edge of 20 passes and 21 fails, and equal left and right edges fail
    // as an empty area.
    EXPECT_LT(node->GetAreaRect(0), node->GetAreaRect(2)) << node->Name;
    EXPECT_LT(node->GetAreaRect(1), node->GetAreaRect(3)) << node->Name;
    EXPECT_LE(node->GetAreaRect(2), parent->second->Width) << node->Name;
    EXPECT_LE(node->GetAreaRect(3), parent->second->Height) << node->Name;
  }
  for (const auto& [id, map] : Maps) {
    EXPECT_GE(map->Events.GetCount(), 2) << "map " << id;
    DBChipSet->GetByID(map->ChipSetId); // raises for a missing tileset
  }
}

TEST_P(GameFolderTest, EveryFileTheDataNamesIsInTheFolder) {
  const TQorSystem& s = *DBSystem;
  // These six are listed directly instead of through the helpers below, so they are looked up
  // whatever their names are; none of them may be left out.
  std::vector<TRef> refs = {{s.TitleName, "Title", &ImageExtensions, "system"},
                            {s.GameOverName, "GameOver", &ImageExtensions, "system"},
                            {s.SystemName, "System", &ImageExtensions, "system"},
                            {s.System2Name, "System2", &ImageExtensions, "system"},
                            {s.FrameName, "Frame", &ImageExtensions, "system"},
                            {s.BattleTestBackground, "Backdrop", &ImageExtensions, "system"}};
  auto music = [&](const TQorMusic& m, const std::string& from) {
    // Only "(OFF)" stands for no music or sound. An empty name is still looked up, unlike an image
    // name, where empty means none.
    if (m.FileName != "(OFF)") refs.push_back({m.FileName, "Music", &MusicExtensions, from});
  };
  auto sound = [&](const TQorSound& m, const std::string& from) {
    if (m.FileName != "(OFF)") refs.push_back({m.FileName, "Sound", &SoundExtensions, from});
  };
  auto image = [&](const std::string& name, const char* folder, const std::string& from) {
    if (!name.empty()) refs.push_back({name, folder, &ImageExtensions, from});
  };
  for (const TQorMusic& m : s.Musics) music(m, "system");
  for (const TQorSound& m : s.Sounds) sound(m, "system");
  for (int i = 0; i < DBPlayer->GetCount(); ++i) {
    const TQorPlayerItem& hero = *DBPlayer->GetItem(i);
    image(hero.SpriteName, "CharSet", "hero " + hero.Name);
    image(hero.FaceName, "FaceSet", "hero " + hero.Name);
  }
  for (int i = 0; i < DBSkill->GetCount(); ++i) sound(DBSkill->GetItem(i)->Sound, "skill");
  for (int i = 0; i < DBMonster->GetCount(); ++i)
    image(DBMonster->GetItem(i)->GraphicName, "Monster", "monster");
  for (int i = 0; i < DBGround->GetCount(); ++i) {
    image(DBGround->GetItem(i)->BattleBackground, "Backdrop", "terrain");
    sound(DBGround->GetItem(i)->StepSound, "terrain");
  }
  for (int i = 0; i < DBChipSet->GetCount(); ++i)
    image(DBChipSet->GetItem(i)->GraphicName, "ChipSet", "tileset");
  for (int i = 0; i < DBAnimation->GetCount(); ++i) {
    const TQorAnimationItem& a = *DBAnimation->GetItem(i);
    image(a.GraphicName, a.LargeCells ? "Battle2" : "Battle", "animation " + a.Name);
    for (int t = 0; t < a.Timings.GetCount(); ++t) sound(a.Timings.GetItem(t)->Sound, a.Name);
  }
  for (int i = 0; i < DBAnimation2->GetCount(); ++i) {
    const TQorAnimation2Item& set = *DBAnimation2->GetItem(i);
    for (int p = 0; p < set.Poses.GetCount(); ++p)
      image(set.Poses.GetItem(p)->FileName, "BattleCharSet", "battler set " + set.Name);
    for (int w = 0; w < set.Weapons.GetCount(); ++w)
      image(set.Weapons.GetItem(w)->FileName, "BattleWeapon", "battler set " + set.Name);
  }
  for (int i = 0; i < Tree.GetCount(); ++i) {
    const TQorMapTreeItem& node = *Tree.GetItem(i);
    music(node.Music, "map " + node.Name);
    image(node.BattleBackground, "Backdrop", "map " + node.Name);
  }
  ForEachScriptLine([&](const TQorMap&, const TQorEventItem& event, const TQorEventPageItem& page,
                        const TQorEventScriptLine& line) {
    // The sprite belongs to the page, so it is listed again for each line of the script; a repeat
    // costs only another lookup.
    image(page.SpriteFile, "CharSet", "event " + event.Name);
    if (line.Code == 10130) image(line.Text, "FaceSet", "event " + event.Name);
    // The text of this command is a bare file name. Wrapping it in a TQorSound puts it through the
    // same "(OFF)" rule as the other sounds.
    if (line.Code == 11550) {
      TQorSound named;
      named.FileName = line.Text;
      sound(named, "event " + event.Name);
    }
  });
  // A lower bound, so that the test cannot pass because the loops above collected next to nothing.
  EXPECT_GE(refs.size(), 22u);
  for (const TRef& r : refs) {
    // rfind with position 0 tests only for a prefix: it gives 0 when the path begins with
    // GameFolder and npos otherwise. An empty result fails, and so does a file found in some other
    // folder.
    std::string path = FindResourceFile(r.Name, r.Folder, *r.Extensions);
    EXPECT_EQ(path.rfind(GameFolder, 0), 0u)
        << r.Folder << "/" << r.Name << " (named by " << r.From << ") is missing";
  }
}

// Lookups raise for a missing record, so looking each one up is the check.
TEST_P(GameFolderTest, EveryRecordTheDataNamesExists) {
  for (int i = 0; i < DBPlayer->GetCount(); ++i) {
    const TQorPlayerItem& hero = *DBPlayer->GetItem(i);
    // A job or equipment id of 0 means none and is skipped; a learned skill and the battle set
    // must always exist.
    if (hero.JobID != 0) DBJob->GetByID(hero.JobID);
    for (int slot = 0; slot < 5; ++slot)
      if (int32_t item = hero.GetInitialEquipment(slot)) DBItem->GetByID(item);
    for (int l = 0; l < hero.Learning.GetCount(); ++l)
      DBSkill->GetByID(hero.Learning.GetItem(l)->SkillID);
    DBAnimation2->GetByID(hero.BattleSet);
  }
  const TByteBuffer& party = DBSystem->Party;
  // The party is stored as two bytes per member, low byte first: bytes 44 and 1 give 44 | 1 << 8 =
  // 300. The size check is fatal because an odd count would make the loop read past the end.
  ASSERT_EQ(party.size(), 2u * static_cast<size_t>(DBSystem->PartyCount));
  for (size_t i = 0; i < party.size(); i += 2) DBPlayer->GetByID(party[i] | party[i + 1] << 8);
  for (int i = 0; i < DBMonGroup->GetCount(); ++i) {
    const TQorMonGroupItem& troop = *DBMonGroup->GetItem(i);
    EXPECT_GE(troop.Members.GetCount(), 1) << troop.Name;
    for (int m = 0; m < troop.Members.GetCount(); ++m)
      DBMonster->GetByID(troop.Members.GetItem(m)->MonsterID);
  }
  for (int i = 0; i < DBSkill->GetCount(); ++i)
    DBAnimation->GetByID(DBSkill->GetItem(i)->BattleAnimation);
  for (int i = 0; i < Tree.GetCount(); ++i)
    for (int e = 0; e < Tree.GetItem(i)->Encounters.GetCount(); ++e)
      DBMonGroup->GetByID(Tree.GetItem(i)->Encounters.GetItem(e)->Troop);
  ForEachScriptLine([&](const TQorMap&, const TQorEventItem&, const TQorEventPageItem&,
                        const TQorEventScriptLine& line) {
    // Parameters from index 4 on are item ids, as many as the line has; a line with four
    // parameters or fewer names none.
    if (line.Code == 10720)
      for (int p = 4; p < line.GetParamCount(); ++p) DBItem->GetByID(line.GetParam(p));
    if (line.Code == 10320) DBItem->GetByID(line.GetParam(2));
    if (line.Code == 10330) DBPlayer->GetByID(line.GetParam(2));
  });
}

TEST_P(GameFolderTest, ThePartyStartsAndTeleportsOnPassableTiles) {
  struct TLanding {
    int32_t Map, X, Y;
    std::string From;
  };
  const TQorMapStartPosition& start = Tree.StartPosition;
  // Entry 0 of the start position is the party's own; it is checked by the same rules as a
  // teleport target.
  std::vector<TLanding> landings = {{start.GetMapID(0), start.GetX(0), start.GetY(0), "start"}};
  ForEachScriptLine([&](const TQorMap&, const TQorEventItem& event, const TQorEventPageItem&,
                        const TQorEventScriptLine& line) {
    if (line.Code == 10810)
      landings.push_back({line.GetParam(0), line.GetParam(1), line.GetParam(2), event.Name});
  });
  // The start alone gives one landing, so this also demands at least one teleport in the scripts.
  EXPECT_GE(landings.size(), 2u);
  // People and objects stand where a character could; the tileset tables take effect: every
  // map has walls, water or objects to walk round.
  for (const auto& [id, map] : Maps) {
    const TQorChipSetItem& chipSet = *DBChipSet->GetByID(map->ChipSetId);
    for (int e = 0; e < map->Events.GetCount(); ++e) {
      const TQorEventItem& event = *map->Events.GetItem(e);
      // Only the first page's sprite is looked at. An event without one there may stand on a
      // blocked tile, for instance as a trigger set in a wall.
      if (!event.Pages.GetItem(0)->SpriteFile.empty()) {
        EXPECT_TRUE(IsPassable(*map, chipSet, event.X, event.Y)) << event.Name << " in a wall";
      }
    }
    int blocked = 0;
    for (int32_t y = 0; y < map->Height; ++y)
      for (int32_t x = 0; x < map->Width; ++x) blocked += !IsPassable(*map, chipSet, x, y);
    // Each blocked tile adds 1. A map 20 wide needs at least 21 of them, so a single full row of
    // wall is not enough.
    EXPECT_GT(blocked, map->Width) << "map " << id;
  }
  for (const TLanding& landing : landings) {
    auto map = Maps.find(landing.Map);
    // Fatal, because the next line dereferences the entry.
    ASSERT_NE(map, Maps.end()) << landing.From << " leads to map " << landing.Map;
    const TQorMap& target = *map->second;
    EXPECT_TRUE(IsPassable(target, *DBChipSet->GetByID(target.ChipSetId), landing.X, landing.Y))
        << landing.From << " lands on " << landing.X << "," << landing.Y;
    // Landing on an event would start it, or be blocked by it.
    for (int e = 0; e < target.Events.GetCount(); ++e) {
      const TQorEventItem& event = *target.Events.GetItem(e);
      EXPECT_FALSE(event.X == landing.X && event.Y == landing.Y)
          << landing.From << " lands on event " << event.Name;
    }
  }
}

// A generated map is laid out anew on every visit; for each way in, over many layouts, the
// party lands on floor and reaches every event: the tile of each one it talks to is next to a
// tile it can walk to.
TEST_P(GameFolderTest, AGeneratedMapLetsThePartyReachEveryEventFromEachWayIn) {
  std::vector<std::pair<int32_t, int32_t>> landings; // on generated maps, by map id order
  // Runs parallel to landings: entry i is the map that landing i leads to, so the two are always
  // pushed together.
  std::vector<int32_t> landingMaps;
  ForEachScriptLine([&](const TQorMap&, const TQorEventItem&, const TQorEventPageItem&,
                        const TQorEventScriptLine& line) {
    if (line.Code != 10810) return;
    auto map = Maps.find(line.GetParam(0));
    // A teleport to an unknown map is passed over here; the landing test above reports it.
    if (map == Maps.end() || !map->second->Generated) return;
    landings.emplace_back(line.GetParam(1), line.GetParam(2));
    landingMaps.push_back(line.GetParam(0));
  });
  // The basic fixture may have no generated map, and the loop below then has nothing to do. The
  // demo must have one, or this test would pass without checking anything.
  if (GetParam().Name == std::string("demo")) {
    ASSERT_FALSE(landings.empty());
  }
  for (size_t i = 0; i < landings.size(); ++i) {
    TQorMap& map = *Maps.at(landingMaps[i]);
    const TQorChipSetItem& chipSet = *DBChipSet->GetByID(map.ChipSetId);
    const auto [fromX, fromY] = landings[i];
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE("map " + std::to_string(landingMaps[i]) + ", seed " + std::to_string(seed));
      // Seeding before every layout makes it repeatable, so the map and seed in the trace are
      // enough to get a failing layout again.
      RandSeed(seed);
      // Lays the same map object out again in place, so the tiles and event positions read below
      // are those of this seed.
      map.GenerateDungeon(fromX, fromY, &Tree);
      // Fatal because the walk starts here: a landing outside the map also counts as not passable,
      // and it would index outside the reached table.
      ASSERT_TRUE(IsPassable(map, chipSet, fromX, fromY));
      // Events stand in the way; the walk goes round them.
      auto isEvent = [&](int32_t x, int32_t y) {
        for (int e = 0; e < map.Events.GetCount(); ++e)
          if (map.Events.GetItem(e)->X == x && map.Events.GetItem(e)->Y == y) return true;
        return false;
      };
      // One flag per tile at x + y * Width: on a map 20 wide, tile (3, 2) is entry 43. The element
      // is char because vector<bool> could not give the plain reference taken in the loop.
      std::vector<char> reached(static_cast<size_t>(map.Width * map.Height), 0);
      std::vector<std::pair<int32_t, int32_t>> open = {{fromX, fromY}};
      reached[static_cast<size_t>(fromX + fromY * map.Width)] = 1;
      // A flood fill with a stack. A tile is marked when it is pushed, so it enters the stack at
      // most once and the loop must end.
      while (!open.empty()) {
        const auto [x, y] = open.back();
        open.pop_back();
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int32_t nx = x + dx, ny = y + dy;
          // IsPassable comes first and rejects neighbours outside the map before the index is
          // worked out. A tile with any open side counts as enterable from every direction; an
          // event's tile is neither marked nor walked through.
          if (!IsPassable(map, chipSet, nx, ny) || isEvent(nx, ny)) continue;
          char& seen = reached[static_cast<size_t>(nx + ny * map.Width)];
          if (!seen) open.emplace_back(nx, ny);
          seen = 1;
        }
      }
      for (int e = 0; e < map.Events.GetCount(); ++e) {
        const TQorEventItem& event = *map.Events.GetItem(e);
        bool besideReached = false;
        for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int32_t nx = event.X + dx, ny = event.Y + dy;
          // The walk does not enter event tiles, so the neighbours are tested instead. The bounds
          // check is needed here: with a width of 20, the left neighbour of (0, 5) would give
          // index -1 + 100 = 99, which is tile (19, 4).
          if (nx >= 0 && ny >= 0 && nx < map.Width && ny < map.Height)
            besideReached = besideReached || reached[static_cast<size_t>(nx + ny * map.Width)];
        }
        EXPECT_TRUE(besideReached) << event.Name << " cannot be reached";
      }
    }
  }
}

// Binary mode keeps the bytes as they are on every platform. A file that cannot be opened gives an
// empty string, so a missing file shows up as a difference from any file that has content.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The same steps as the build, run again into another folder, give the folder byte for byte.
TEST_P(GameFolderTest, ASecondBuildGivesTheSameBytes) {
  namespace fs = std::filesystem;
  const TGameSource& game = GetParam();
  const std::string bin = MOLVEN_BINARY_DIR, src = std::string(MOLVEN_SOURCE_DIR) + "/";
  const std::string tools = bin + "/tools/";
  TTempFolder temp;
  // The intermediate JSON and wave files go beside the game folder, not into it, so the comparison
  // does not meet them.
  const std::string out = temp.Path() + "game", json = temp.Path();
  // The order counts: the assets step comes first, because later steps convert or add files in the
  // folder it writes. For sox, -D turns dithering off and -R keeps its random numbers repeatable,
  // since either could change the bytes. It writes to a second name and then renames, as it cannot
  // safely overwrite the file it is reading.
  std::vector<std::string> steps = {
      tools + "molven-assets game " + out,
      "sox -D -R " + out + "/Sound/Heal.wav -e ms-adpcm " + out + "/Sound/Heal.adpcm.wav && mv " +
          out + "/Sound/Heal.adpcm.wav " + out + "/Sound/Heal.wav",
      tools + "molven-assets inn-tune " + json + "tune.wav",
      "lame --quiet -b 64 " + json + "tune.wav " + out + "/Music/InnTune.mp3",
      "cp " + src + game.SourceDir + "/MOLVEN.ini " + out + "/MOLVEN.ini",
      tools + "molven-maps database " + src + game.DataBase + " " + json + "Database.json",
      tools + "molven-data build " + json + "Database.json " + out + "/MOLVEN.qdb",
      tools + "molven-data build " + src + game.MapTree + " " + out + "/MOLVEN.qmt",
  };
  // Each map takes two steps, map source to JSON and JSON to the game's format, and the second
  // reads what the first wrote.
  for (const auto& [id, source] : game.Maps) {
    std::string name = MapFileName(id);
    std::string mapJson = json + name + ".json";
    steps.push_back(tools + "molven-maps map " + src + source + " " + mapJson);
    steps.push_back(tools + "molven-data build " + mapJson + " " + out + "/" + name);
  }
  // Stops at the first command that does not return 0, since later steps use the output of earlier
  // ones.
  for (const std::string& step : steps) ASSERT_EQ(std::system(step.c_str()), 0) << step;
  // Files a player writes there (saves) are not the build's and are left out.
  const fs::path built = bin + "/" + game.Name;
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), out);
    // Compared inside EXPECT_TRUE so that a failure prints the file's name and not two binary
    // contents.
    EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(built / relative)) << relative << " differs";
    ++compared;
  }
  // Guards against a pass with an empty or nearly empty output folder.
  EXPECT_GT(compared, 40);
}

INSTANTIATE_TEST_SUITE_P(Built, GameFolderTest, ::testing::ValuesIn(Games),
                         [](const ::testing::TestParamInfo<TGameSource>& info) {
                           // The name follows the position in Games, so the demo must stay first.
                           // A third entry would be called Basic as well, and GoogleTest does not
                           // accept duplicate names in a suite.
                           return info.index == 0 ? std::string("Demo") : std::string("Basic");
                         });

} // namespace
