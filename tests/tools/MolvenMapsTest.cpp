// molven-maps: map sources and database shorthands into the JSON that molven-data builds, read
// back through the engine.
#include "data/DataBaseObj.h"
#include "data/QD_ChipSet.h"
#include "data/QD_CmnEvent.h"
#include "data/QD_Map.h"
#include "data/QD_Player.h"
#include "platform/PlatformFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const std::string Tools = std::string(MOLVEN_BINARY_DIR) + "/tools/";

// Runs TOOL ARGS IN OUT on two files of the temp folder; standard error goes to "err".
int RunTool(const TTempFolder& temp, const std::string& tool, const std::string& in,
            const std::string& out) {
  // The tool name stays outside the quotes because it may carry a subcommand, as in "molven-maps
  // map"; the paths are quoted for spaces and must not contain a single quote. Each run overwrites
  // "err", so it has to be read before the next one.
  std::string line = Tools + tool + " '" + temp.Path() + in + "' '" + temp.Path() + out +
                     "' >/dev/null 2>'" + temp.Path() + "err'";
  // system gives a wait status, not an exit code. A tool killed by a signal yields -1, which is
  // neither the 0 nor the 1 the tests expect, so a crash cannot pass for a refusal.
  int status = std::system(line.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes the source to IN, converts it by "molven-maps KIND" into JSON and builds that into
// BUILT, all in the temp folder; a failed step is a test failure.
void ConvertAndBuild(const TTempFolder& temp, const std::string& kind, const std::string& source,
                     const std::string& in, const std::string& json, const std::string& built) {
  temp.Write(in, source);
  // ASSERT returns only from this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
  // stop as well. Stopping here keeps the build from running on JSON that was not written.
  ASSERT_EQ(RunTool(temp, "molven-maps " + kind, in, json), 0)
      << ReadWholeFile(temp.Path() + "err");
  ASSERT_EQ(RunTool(temp, "molven-data build", json, built), 0)
      << ReadWholeFile(temp.Path() + "err");
}

// Converts the source and builds the map; the map as the player reads it.
void BuildMap(const TTempFolder& temp, const std::string& source, TQorMap& map) {
  ASSERT_NO_FATAL_FAILURE(ConvertAndBuild(temp, "map", source, "m.txt", "m.json", "m.qmu"));
  TMemoryStream stream(ReadWholeFile(temp.Path() + "m.qmu"));
  map.LoadUnitFromStream(stream);
}

// Converts the shorthands and builds the database; the database as the player reads it.
void BuildDataBase(const TTempFolder& temp, const std::string& source, TQorDataBase& db) {
  // The caller owns db and must keep it alive while it reads the result, because the tests look at
  // the tables through the DB globals.
  ASSERT_NO_FATAL_FAILURE(ConvertAndBuild(temp, "database", source, "d.json", "e.json", "d.qdb"));
  TMemoryStream stream(ReadWholeFile(temp.Path() + "d.qdb"));
  db.LoadFromStream(stream);
}

// Each legend letter stands for one tile id, and both grids are three letters wide and two high.
// An event line gives id, x, y and then the name, whose double space must survive. Indentation
// carries the structure: settings belong to the page above them, and script lines nest two spaces
// deeper inside an if.
const char* SmallMap = R"(# a comment
chipset 2
legend
  g 5000
  ~ 0
  . 10000
  t 10001
lower
  gg~
  g~~
upper
  t..
  ...
event 3 1 0 Old  Talker
  page
    sprite People 2
    facing left
    layer same
    move random
    script
      message Hello there,
      more friend.
      if-switch 4 off
        items add 7 2
        shop 1 2 3 5
      else
        transfer 9 4 5 up
      end
      10690 2 11 | raw text
      message
  page
    when-switch 4
    trigger touch
  page
    when-item 6
)";

TEST(MolvenMaps, MapSourceBecomesLayersEventsAndScripts) {
  TTempFolder temp;
  TQorMap map(0);
  BuildMap(temp, SmallMap, map);
  EXPECT_EQ(map.ChipSetId, 2);
  ASSERT_EQ(map.Width, 3);
  ASSERT_EQ(map.Height, 2);
  // The water cells take their shapes from the grass beside them (left edge, left and top
  // edges with the corner, a lone corner).
  EXPECT_EQ(map.LowerLayer.Cells, (std::vector<TTileId>{5000, 5000, 16, 5000, 34, 1}));
  EXPECT_EQ(map.UpperLayer.Cells, (std::vector<TTileId>{10001, 10000, 10000, 10000, 10000, 10000}));
  ASSERT_EQ(map.Events.GetCount(), 1);
  const TQorEventItem& event = *map.Events.GetItem(0);
  EXPECT_EQ(event.ID, 3);
  EXPECT_EQ(event.Name, "Old  Talker");
  EXPECT_EQ(event.X, 1);
  EXPECT_EQ(event.Y, 0);
  ASSERT_EQ(event.Pages.GetCount(), 3);
  const TQorEventPageItem& page = *event.Pages.GetItem(0);
  // The page words turn into numbers: left is 3, same is 1, random is 1. This page has no trigger
  // line, which leaves 0.
  EXPECT_EQ(page.SpriteFile, "People");
  EXPECT_EQ(page.SpriteIndex, 2);
  EXPECT_EQ(page.Direction, 3);
  EXPECT_EQ(page.Layer, 1);
  EXPECT_EQ(page.MoveKind, 1);
  EXPECT_EQ(page.Trigger, 0);
  struct TLine {
    int32_t Code, Indent;
    std::vector<int32_t> Params;
    std::string Text;
  };
  // A command word may fill in parameters the source does not mention: "items add 7 2" becomes 0,
  // 0, 7, 0, 2, and "shop 1 2 3 5" gets two zeros before the 3. "more" becomes its own line with
  // code 20110, "else" and "end" stand at the indent of their "if-switch", and the closing entry
  // of code 0 is added by the converter.
  const std::vector<TLine> expected = {{10110, 0, {}, "Hello there,"},
                                       {20110, 0, {}, "friend."},
                                       {12010, 0, {0, 4, 1}, ""},
                                       {10320, 1, {0, 0, 7, 0, 2}, ""},
                                       {10720, 1, {1, 2, 0, 0, 3, 5}, ""},
                                       {22010, 0, {}, ""},
                                       {10810, 1, {9, 4, 5, 1}, ""},
                                       {22011, 0, {}, ""},
                                       {10690, 0, {2, 11}, "raw text"},
                                       {10110, 0, {}, ""},
                                       {0, 0, {}, ""}};
  ASSERT_EQ(page.Script.GetCount(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const TQorEventScriptLine& line = *page.Script.GetLine(static_cast<int>(i));
    EXPECT_EQ(line.Code, expected[i].Code) << i;
    EXPECT_EQ(line.Indent, expected[i].Indent) << i;
    EXPECT_EQ(line.Text, expected[i].Text) << i;
    // Fatal, like the line count above, because the loop that follows reads as many entries as are
    // expected, not as many as exist.
    ASSERT_EQ(line.GetParamCount(), static_cast<int32_t>(expected[i].Params.size())) << i;
    for (size_t p = 0; p < expected[i].Params.size(); ++p)
      EXPECT_EQ(line.GetParam(static_cast<int>(p)), expected[i].Params[p]) << i << " " << p;
  }
  const TQorEventPageItem& second = *event.Pages.GetItem(1);
  // Only the condition named on the page is flagged: when-switch gives 1 here, when-item gives
  // ItemFlag on the third page.
  EXPECT_EQ(second.Condition.Flags, 1);
  EXPECT_EQ(second.Condition.SwitchA, 4);
  EXPECT_EQ(second.Trigger, 1);
  EXPECT_EQ(second.Script.GetCount(), 1); // only the end line
  const TQorEventPageItem& third = *event.Pages.GetItem(2);
  EXPECT_EQ(third.Condition.Flags, TQorEventCondition::ItemFlag);
  EXPECT_EQ(third.Condition.Item, 6);
}

// The first event's route line has six numbers but four commands: 32 and 33 each take the 4 behind
// them as a switch id, so the 4s must not turn into steps of their own. The second event leaves
// out no-overlap and the route to show the values without them.
TEST(MolvenMaps, PageLinesSetTheTileTheMovementAndTheRoute) {
  TTempFolder temp;
  TQorMap map(1);
  BuildMap(temp,
           "chipset 1\nlegend\n  g 5000\nlower\n  gg\n"
           "event 1 0 0 Crate\n  page\n    tile 7\n    move route\n"
           "    route once skip 1 32 4 2 33 4\n    frequency 6\n    speed 5\n    no-overlap\n"
           "event 2 1 0 Guard\n  page\n    sprite People 1\n    move toward\n",
           map);
  const TQorEventPageItem& crate = *map.Events.GetByID(1)->Pages.GetItem(0);
  // A tile page has no sprite file; the tile number is stored in SpriteIndex instead.
  EXPECT_EQ(crate.SpriteFile, "");
  EXPECT_EQ(crate.SpriteIndex, 7);
  EXPECT_EQ(crate.MoveKind, 6);
  EXPECT_EQ(crate.Frequency, 6);
  EXPECT_EQ(crate.Speed, 5);
  EXPECT_EQ(crate.BlocksEvents, 1);
  // The words before the first number set the flags: "once" gives Repeat 0 and "skip" gives
  // Skippable 1.
  EXPECT_EQ(crate.MoveRoute.Repeat, 0);
  EXPECT_EQ(crate.MoveRoute.Skippable, 1);
  const TQorMoveRoute& route = crate.MoveRoute;
  ASSERT_EQ(route.GetCount(), 4);
  const int codes[] = {1, 32, 2, 33};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(route.GetCommand(i)->Code, codes[i]) << i;
  EXPECT_EQ(route.GetCommand(1)->SwitchId, 4);
  EXPECT_EQ(route.GetCommand(3)->SwitchId, 4);
  const TQorEventPageItem& guard = *map.Events.GetByID(2)->Pages.GetItem(0);
  EXPECT_EQ(guard.MoveKind, 4);
  EXPECT_EQ(guard.BlocksEvents, 0);
}

// The twelve words after "repeat" must split into five commands of different length: 2 alone, 34
// with a name and an index, 35 with a name and three numbers, 32 with a switch id, and 0 alone. A
// command that took one word too many or too few would spoil the codes after it.
TEST(MolvenMaps, ARouteChangesItsSpriteAndPlaysASound) {
  TTempFolder temp;
  TQorMap map(1);
  BuildMap(temp,
           "chipset 1\nlegend\n  g 5000\nlower\n  g\n"
           "event 1 0 0 Actor\n  page\n    move route\n"
           "    route repeat 2 34 Villagers 5 35 Step 90 110 30 32 7 0\n",
           map);
  const TQorMoveRoute& route = map.Events.GetByID(1)->Pages.GetItem(0)->MoveRoute;
  ASSERT_EQ(route.GetCount(), 5);
  const int codes[] = {2, 34, 35, 32, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(route.GetCommand(i)->Code, codes[i]) << i;
  EXPECT_EQ(route.GetCommand(1)->SpriteFile, "Villagers");
  EXPECT_EQ(route.GetCommand(1)->SpriteIndex, 5);
  const TQorMoveRouteItem& sound = *route.GetCommand(2);
  EXPECT_EQ(sound.SoundFile, "Step");
  EXPECT_EQ(sound.SoundVolume, 90);
  EXPECT_EQ(sound.SoundTempo, 110);
  EXPECT_EQ(sound.SoundBalance, 30);
  EXPECT_EQ(route.GetCommand(3)->SwitchId, 7);
}

// Settings left out of the panorama line stay 0, and a speed may be negative: "scroll-x -2" sets
// the scroll and loop flags for x and keeps the -2.
TEST(MolvenMaps, APanoramaTakesItsLoopsAndScrolling) {
  struct TCase {
    const char* Line;
    uint8_t LoopX, LoopY, ScrollX, ScrollY;
    int32_t SpeedX, SpeedY;
  } cases[] = {
      {"panorama Sky", 0, 0, 0, 0, 0, 0},
      {"panorama Sky loop-y", 0, 1, 0, 0, 0, 0},
      // Scrolling one way loops that way too.
      {"panorama Sky loop-x scroll-y 3", 1, 1, 0, 1, 0, 3},
      {"panorama Sky scroll-x -2", 1, 0, 1, 0, -2, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TTempFolder temp;
    TQorMap map(0);
    BuildMap(temp, std::string("chipset 1\n") + c.Line + "\nlegend\n  g 5000\nlower\n  g\n", map);
    EXPECT_EQ(map.UsePanorama, 1);
    EXPECT_EQ(map.PanoramaFile, "Sky");
    EXPECT_EQ(map.PanoramaLoopX, c.LoopX);
    EXPECT_EQ(map.PanoramaLoopY, c.LoopY);
    EXPECT_EQ(map.PanoramaScrollX, c.ScrollX);
    EXPECT_EQ(map.PanoramaScrollY, c.ScrollY);
    EXPECT_EQ(map.PanoramaSpeedX, c.SpeedX);
    EXPECT_EQ(map.PanoramaSpeedY, c.SpeedY);
  }
}

TEST(MolvenMaps, FaultsInASourceAreReportedWithTheirLine) {
  const std::string head = "chipset 1\nlegend\n  g 5000\n";
  // Message is only a part of the expected error text, and not every case pins down the line
  // number. The incomplete routes end inside a command: "once 1 32" stops before the switch id,
  // "35 Step 100 100" before the balance.
  struct TCase {
    std::string Source, Message;
  } cases[] = {
      {head + "lower\n  gx\n", "m.txt:5: letter 'x' is not in the legend"},
      {head + "lower\n  gg\n  g\n", "m.txt:6: rows of unequal length"},
      {head + "lower\n  gg\nupper\n  g\n", "the upper grid's size differs"},
      {head + "lower\n  g\nevent 1 0 0 A\n  page\n    script\n      message a\n         more b\n",
       "m.txt:10: script lines nest by two spaces"},
      {head + "lower\n  g\nevent 1 0 0 A\n  page\n    colour red\n", "unknown page line"},
      {head + "lower\n  g\nevent 1 0 0 A\n", "an event without pages"},
      {head + "lower\n  g\nevent 1 0 0 A\n  page\n    script\n      transfer 1 2\n",
       "\"transfer\" needs more words"},
      {head + "rooms 3\n", "m.txt:4: unknown line"},
      {head + "panorama Sky sideways\n", "m.txt:4: unknown panorama setting \"sideways\""},
      {head + "panorama Sky scroll-x\n", "m.txt:4: \"scroll-x\" needs a speed"},
      {head + "lower\n  g\nevent 1 0 0 A\n  page\n    script\n      message \u20ac\n",
       "has characters CP932 lacks"},
      {head + "lower\n  g\nevent 1 0 0 A\n  page\n    route repeat 1 42 2\n",
       "m.txt:8: move route code 42 is not one of 0-41"},
      {head + "lower\n  g\nevent 1 0 0 A\n  page\n    route once 1 32\n",
       "move route code 32 needs its switch id"},
      {head + "lower\n  g\nevent 1 0 0 A\n  page\n    route once 34 People\n",
       "move route code 34 needs its sprite index"},
      {head + "lower\n  g\nevent 1 0 0 A\n  page\n    route once 35 Step 100 100\n",
       "move route code 35 needs its balance"},
      {head + "lower\n  g\nevent 1 0 0 A\n  page\n    route repeat\n", "needs repeat|once"},
  };
  for (const TCase& c : cases) {
    TTempFolder temp;
    temp.Write("m.txt", c.Source);
    EXPECT_EQ(RunTool(temp, "molven-maps map", "m.txt", "m.json"), 1) << c.Source;
    EXPECT_NE(ReadWholeFile(temp.Path() + "err").find(c.Message), std::string::npos)
        << ReadWholeFile(temp.Path() + "err");
    EXPECT_FALSE(FileExists(temp.Path() + "m.json"));
  }
}

// A one-line script on an event's page: the line is line 9 of the source.
std::string ScriptOf(const std::string& line) {
  return "chipset 1\nlegend\n  g 5000\nlower\n  g\nevent 1 0 0 A\n  page\n    script\n      " +
         line + "\n";
}

// P0 is the first number after the code, so in "11750 0 5003 5007" P1 is 5003, refused because the
// command takes an index from 0 to 143 and not a map's tile id. The route bytes of 11330 start at
// P4: in "10001 8 0 0 1 256" P5 is the 256, and a route of 1, 32 breaks off before the switch id.
// Command words are checked after they are expanded, so "inn 2 10" is reported as 10730.
TEST(MolvenMaps, ScriptLinesThatCannotDoWhatTheyMeanAreRefused) {
  struct TCase {
    const char* Line;
    const char* Message;
  } cases[] = {
      // A picture shown without its "from variables" parameter: every later one shifts.
      {"11110 1 160 120 0 100 0 1 100 100 100 100 0 0 | Emblem",
       "command 11110 takes at least 14 parameters, not 13"},
      {"11110 1 0 160 120 0 0 0 1 100 100 100 100 0 0 | Emblem",
       "command 11110: a magnification of 0 shows nothing"},
      {"11110 0 0 160 120 0 100 0 1 100 100 100 100 0 0 | Emblem",
       "command 11110: the picture (P0) is 0, not 1 to 50"},
      {"11120 1 0 40 40 0 200 50 0 100 100 100 100 0 0 100",
       "command 11120 takes 16 to 17 parameters, not 15"},
      {"11130 51", "command 11130: the picture (P0) is 51, not 1 to 50"},
      {"10710 0 5 1 0 1", "command 10710 takes 6 to 9 parameters, not 5"},
      {"10710 0 0 5 1 0 1 0 | Grassland",
       "command 10710: the background kind (P2) is 5, not 0 to 2"},
      {"10710 0 5 0 1 0 2", "command 10710: the first strike (P5) is 2, not 0 to 1"},
      {"11750 0 5003 5007", "command 11750: the old tile index (P1) is 5003, not 0 to 143"},
      {"11750 1 3 10007", "command 11750: the new tile index (P2) is 10007, not 0 to 143"},
      {"11750 0 3", "command 11750 takes 3 parameters, not 2"},
      {"11050 3 6 0 1", "command 11050: a shake of time 0 does nothing"},
      {"11070 1 3", "command 11070: the strength (P1) is 3, not 0 to 2"},
      {"12420 1", "command 12420 takes 0 parameters, not 1"},
      {"11330 10001 8 0 0 1 256", "command 11330: the route byte P5 is 256, not 0 to 255"},
      {"11330 10001 8 0 0 1 32", "command 11330: the route bytes end inside a command"},
      {"11330 10001 8 0 0 50", "command 11330: the route holds code 50, not one of 0-41"},
      // The command words are checked as well.
      {"inn 2 10", "command 10730: the message style (P0) is 2, not 0 to 1"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Line);
    TTempFolder temp;
    temp.Write("m.txt", ScriptOf(c.Line));
    EXPECT_EQ(RunTool(temp, "molven-maps map", "m.txt", "m.json"), 1);
    // The whole error output is compared, so a fault must give this one message and nothing else.
    EXPECT_EQ(ReadWholeFile(temp.Path() + "err"),
              "molven-maps: " + temp.Path() + "m.txt:9: " + c.Message + "\n");
    EXPECT_FALSE(FileExists(temp.Path() + "m.json"));
  }
}

// The accepted side of the limits above: 14 and 16 parameters for 11110, 16 and 17 for 11120, 6
// and 9 for 10710, a magnification of 1, and tile indexes 0 and 143. In the 11330 line, code 34 is
// followed by the length 6, six bytes and one more number, so the route ends on a whole command.
TEST(MolvenMaps, ScriptLinesThatDoSomethingAreKept) {
  const char* lines[] = {
      "11110 1 0 160 120 0 1 0 1 100 100 100 100 0 0 | Emblem",
      "11110 1 0 160 120 0 100 0 1 100 100 100 100 0 0 40 0 | Emblem",
      // A move of time 0 takes the picture to its targets at once.
      "11120 1 0 40 40 0 200 50 0 100 100 100 100 0 0 0 0",
      "11120 1 0 40 40 0 200 50 0 100 100 100 100 0 0 10 1 20",
      "10710 0 5 1 0 1 0 | Grassland",
      "10710 0 5 2 2 1 1 4 2 3",
      "11750 1 0 143",
      // A stop, and a shake until stopped, need no time.
      "11050 0 0 0 0 2",
      "11050 3 6 0 0 1",
      "11330 10001 8 0 0 34 6 80 101 111 112 108 101 2",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    TTempFolder temp;
    TQorMap map(0);
    BuildMap(temp, ScriptOf(line), map);
    // The line itself and the end line; a dropped or split command would change the count.
    ASSERT_EQ(map.Events.GetByID(1)->Pages.GetItem(0)->Script.GetCount(), 2);
  }
}

TEST(MolvenMaps, ADataBaseScriptLineIsNamedByItsRecordAndLine) {
  struct TCase {
    const char* Source;
    const char* Message;
  } cases[] = {
      {R"({"kind": "database", "DBCommonEvent": [{"ID": 4, "Script":
          ["wait 1", "11750 1 10024 10025"]}]})",
       "DBCommonEvent 4, script line 2: command 11750: the old tile index (P1) is 10024, not 0 "
       "to 143"},
      {R"({"kind": "database", "DBMonGroup": [{"ID": 2, "Pages": [{"ID": 3,
          "Script": ["11130 0"]}]}]})",
       "DBMonGroup 2 page 3, script line 1: command 11130: the picture (P0) is 0, not 1 to 50"},
  };
  for (const TCase& c : cases) {
    TTempFolder temp;
    temp.Write("d.json", c.Source);
    EXPECT_EQ(RunTool(temp, "molven-maps database", "d.json", "e.json"), 1);
    EXPECT_EQ(ReadWholeFile(temp.Path() + "err"),
              "molven-maps: " + temp.Path() + "d.json: " + c.Message + "\n");
  }
}

TEST(MolvenMaps, DataBaseShorthandsExpandIntoTheirTables) {
  TTempFolder temp;
  // A stat curve is given by its values at levels 1 and 99 and filled in on a straight line: MaxHP
  // at level 50 is 10 + 980 * 49 / 98 = 500. The 300 in InitialEquipment shows that a value need
  // not fit in a byte. Tile entries take an id or a range, then words joined with + or a plain
  // number.
  const char* source = R"({"kind": "database",
    "DBPlayer": [{"ID": 1, "StatCurves": {"MaxHP": [10, 990], "Agility": [5, 5]},
                  "BattleCommands": [1, 3], "InitialEquipment": [3, 0, 300, 0, 9]}],
    "DBChipSet": [{"ID": 1, "GraphicName": "World",
                   "Terrain": ["0-2999 3", "4300 2"],
                   "LowerPassability": ["5012-5013 block+wall", "5022 counter", "5020 left+right"],
                   "UpperPassability": ["10001 pass+above", "10007 block", "10024 9"]}]})";
  TQorDataBase db;
  ASSERT_NO_FATAL_FAILURE(BuildDataBase(temp, source, db));
  const TQorPlayerItem& hero = *DBPlayer->GetByID(1);
  EXPECT_EQ(hero.GetStatAtLevel(skMaxHP, 1), 10);
  EXPECT_EQ(hero.GetStatAtLevel(skMaxHP, 50), 500);
  EXPECT_EQ(hero.GetStatAtLevel(skMaxHP, 99), 990);
  EXPECT_EQ(hero.GetStatAtLevel(skAgility, 70), 5);
  EXPECT_EQ(hero.GetStatAtLevel(skAttack, 70), 1); // not given: the cleared curve
  EXPECT_EQ(hero.GetBattleCommand(0), 1);
  EXPECT_EQ(hero.GetBattleCommand(1), 3);
  // Positions the list does not give are filled with -1.
  EXPECT_EQ(hero.GetBattleCommand(2), -1);
  EXPECT_EQ(hero.GetInitialEquipment(0), 3);
  EXPECT_EQ(hero.GetInitialEquipment(2), 300);
  EXPECT_EQ(hero.GetInitialEquipment(4), 9);
  const TQorChipSetItem& chipSet = *DBChipSet->GetByID(1);
  EXPECT_EQ(chipSet.GetTerrainOfTile(1234), 3);
  // Terrain is kept for a group of tiles: 4300 was given, and 4310 falls into the same group.
  EXPECT_EQ(chipSet.GetTerrainOfTile(4310), 2);
  EXPECT_EQ(chipSet.GetTerrainOfTile(5000), 1);
  // "block" adds no bit, so block+wall is PassWall alone. Both ends of 5012-5013 are included, and
  // 5014 keeps the cleared value 15.
  EXPECT_EQ(chipSet.GetLowerPassability(5012), PassWall);
  EXPECT_EQ(chipSet.GetLowerPassability(5013), PassWall);
  EXPECT_EQ(chipSet.GetLowerPassability(5014), 15);
  EXPECT_EQ(chipSet.GetLowerPassability(5022), PassCounter);
  EXPECT_EQ(chipSet.GetLowerPassability(5020), PassLeft | PassRight);
  EXPECT_EQ(chipSet.GetUpperPassability(10000), 31);
  EXPECT_EQ(chipSet.GetUpperPassability(10001), 31);
  EXPECT_EQ(chipSet.GetUpperPassability(10007), 0);
  EXPECT_EQ(chipSet.GetUpperPassability(10024), 9);
}

// Nesting is shown by two leading spaces inside the string. Four strings give five lines, as the
// converter adds the end line here too.
TEST(MolvenMaps, CommonEventScriptsAreWrittenAsLines) {
  TTempFolder temp;
  const char* source = R"({"kind": "database",
    "DBCommonEvent": [{"ID": 2, "Name": "Gift", "Trigger": "03",
                       "Script": ["if-switch 4 on", "  gold add 50", "end", "10220 0 1 0 0 0 7"]}]})";
  TQorDataBase db;
  ASSERT_NO_FATAL_FAILURE(BuildDataBase(temp, source, db));
  const TQorEventScriptList& script = DBCommonEvent->GetByID(2)->Script;
  ASSERT_EQ(script.GetCount(), 5);
  const int32_t codes[] = {12010, 10310, 22011, 10220, 0};
  const int32_t indents[] = {0, 1, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(script.GetLine(i)->Code, codes[i]) << i;
    EXPECT_EQ(script.GetLine(i)->Indent, indents[i]) << i;
  }
  // "gold add 50" puts the 50 third, behind two parameters the converter fills in; the raw 10220
  // line keeps its numbers as given, so P5 is 7.
  EXPECT_EQ(script.GetLine(1)->GetParam(2), 50);
  EXPECT_EQ(script.GetLine(3)->GetParam(5), 7);
}

// Among the rules broken here: an unknown stat, a curve with one end, eight battle commands, two
// equipment values instead of five, an upper tile in the lower table, a tile without a
// passability, a backward range, a single space of indent, a number in place of a script line and
// a command without its argument.
TEST(MolvenMaps, BadShorthandsAreRefused) {
  const char* cases[] = {
      R"({"kind": "database", "DBPlayer": [{"ID": 1, "StatCurves": {"Luck": [1, 2]}}]})",
      R"({"kind": "database", "DBPlayer": [{"ID": 1, "StatCurves": {"MaxHP": [1]}}]})",
      R"({"kind": "database", "DBJob": [{"ID": 1, "BattleCommands": [1, 2, 3, 4, 5, 6, 7, 8]}]})",
      R"({"kind": "database", "DBPlayer": [{"ID": 1, "InitialEquipment": [1, 2]}]})",
      R"({"kind": "database", "DBChipSet": [{"ID": 1, "LowerPassability": ["10001 block"]}]})",
      R"({"kind": "database", "DBChipSet": [{"ID": 1, "UpperPassability": ["10001"]}]})",
      R"({"kind": "database", "DBChipSet": [{"ID": 1, "Terrain": ["5000 grass"]}]})",
      R"({"kind": "database", "DBChipSet": [{"ID": 1, "Terrain": ["5100-5200 2"]}]})",
      R"({"kind": "database", "DBChipSet": [{"ID": 1, "Terrain": ["3000-3999 2"]}]})",
      R"({"kind": "database", "DBChipSet": [{"ID": 1, "Terrain": ["5010-5000 2"]}]})",
      R"({"kind": "database", "DBCommonEvent": [{"ID": 1, "Script": [" wait 5"]}]})",
      R"({"kind": "database", "DBCommonEvent": [{"ID": 1, "Script": [12]}]})",
      R"({"kind": "database", "DBCommonEvent": [{"ID": 1, "Script": ["wait"]}]})",
  };
  for (const char* source : cases) {
    TTempFolder temp;
    temp.Write("d.json", source);
    EXPECT_EQ(RunTool(temp, "molven-maps database", "d.json", "e.json"), 1) << source;
    EXPECT_FALSE(FileExists(temp.Path() + "e.json")) << source;
  }
}

} // namespace
