// Replays on the stale fixture, where what a save names may no longer be there when it is
// loaded: a page that a parallel common event called, saved while it waits, loaded after the
// room's map file was edited; and the airship flown to another map by variables, from a map
// event's own parallel runner and from a parallel common event, each of which moves it at once.
#include "molven-data/Json.h"
#include "platform/PlatformFiles.h"
#include "support/DataTool.h"
#include "support/GameStateFixture.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// After New Game the party starts at (10, 8) of the room, the statue above, the lever below,
// the dock on the right and the ferry on the left.

TJsonValue& Member(TJsonValue& object, const std::string& key) {
  for (auto& [name, value] : object.Members)
    if (name == key) return value;
  throw std::runtime_error("no member " + key);
}

class StaleReplayTest : public TReplayTest {
protected:
  static std::string Fixture() { return FixtureGameFolder("stale"); }
  // The key script played in test play for the frames, with the options; no error.
  void Play(const std::string& game, const TPlayScript& keys, int frames,
            std::vector<std::string> options) {
    options.insert(options.begin(), {"--frames", std::to_string(frames)});
    const TProgramResult result = Replay(game, keys, options, {"TestPlay", "", "Window"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
  }
  std::string SaveAt(int frame, const std::string& name) const {
    return std::to_string(frame) + ":" + Work.Path() + name;
  }
  // The room's map file of the game as the data tool dumps it, changed by edit and built back.
  void EditRoom(const TTempFolder& game, const std::function<void(TJsonValue&)>& edit) {
    const std::string file = game.Path() + "Map0001.qmu";
    ASSERT_EQ(RunDataTool(Work, "dump '" + file + "'"), 0) << ReadWholeFile(Work.Path() + "err");
    TJsonValue map = ParseJson(ReadWholeFile(Work.Path() + "out"));
    edit(map);
    Work.Write("room.json", WriteJson(map));
    ASSERT_EQ(RunDataTool(Work, "build '" + Work.Path() + "room.json' '" + file + "'"), 0)
        << ReadWholeFile(Work.Path() + "err");
  }
};

} // namespace

TEST_F(StaleReplayTest, ACalledPageSavedWhileItWaitsLeavesNoEventOfAnEditedMapToActOn) {
  // Down onto the lever: common event 1 calls the statue's page, which waits two seconds, then
  // erases its event and turns switch 2 on. The game is saved in the wait, its room edited,
  // and the save loaded from the title.
  Play(Fixture(), TitleNewGame().Press(380, "DOWN", 4), 430,
       {"--save", SaveAt(420, "waiting.qsd")});
  struct TCase {
    const char* Edit;
    std::function<void(TJsonValue&)> Change; // nullptr: the map file as it was saved with
    bool EventOneErased;
  };
  const auto raiseCounter = [](TJsonValue& map) { Member(map, "EditCounter").Num += 1; };
  const std::vector<TCase> cases = {
      // The same map: the page's event is the statue, which it erases.
      {"none", nullptr, true},
      // The statue is gone: no event is erased, and nothing raises.
      {"the statue removed",
       [&](TJsonValue& map) {
         raiseCounter(map);
         std::vector<TJsonValue>& events = Member(map, "Events").Items;
         events.erase(events.begin());
       },
       false},
      // The statue's id now names an event elsewhere, which the page must not erase.
      {"another event under the statue's id",
       [&](TJsonValue& map) {
         raiseCounter(map);
         Member(Member(map, "Events").Items.front(), "X").Num = 5;
       },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Edit);
    const std::string loaded = "loaded" + std::to_string(&c - cases.data()) + ".qsd";
    TTempFolder game;
    CopyGameFolder(Fixture(), game);
    if (c.Change) EditRoom(game, c.Change);
    game.Write("Save01.qsd", ReadWholeFile(Work.Path() + "waiting.qsd"));
    Play(game.Path(), TitleContinue(), 600, {"--save", SaveAt(590, loaded)});
    const TJsonValue dump = DumpSave(game.Path(), Work.Path() + loaded);
    EXPECT_TRUE(SavedSwitch(dump, 2)) << "the statue's page ran to its end";
    EXPECT_FALSE(SavedSwitch(dump, 1)) << "and common event 1 after it";
    for (const TJsonValue& event : At(dump, "QorgMap.Events").Items) {
      const bool erased = At(event, "ID").Num == 1 && c.EventOneErased;
      EXPECT_EQ(At(event, "Active").Bool, !erased) << "event " << At(event, "ID").Num;
    }
  }
}

TEST_F(StaleReplayTest, TheAirshipFlownByVariablesKeepsThePartysFacingOnEitherRunner) {
  // Into the dock or the ferry: the airship is brought and boarded, facing left; the party steps
  // right with its facing held, and is flown to (3, 4) of the far map by variables. A place from
  // variables changes neither direction nor facing, whichever runner carries it out.
  struct TCase {
    const char* Key;
    const char* Runner;
  };
  for (const TCase& c : {TCase{"RIGHT", "the dock's own parallel runner"},
                         TCase{"LEFT", "parallel common event 2"}}) {
    SCOPED_TRACE(c.Runner);
    Play(Fixture(), TitleNewGame().Press(380, c.Key, 4), 500, {"--save", SaveAt(490, "flown.qsd")});
    const TJsonValue dump = DumpSave(Fixture(), Work.Path() + "flown.qsd");
    const TJsonValue& party = At(dump, "QorgParty");
    EXPECT_EQ(At(party, "MapId").Num, 2);
    EXPECT_EQ(At(party, "X").Num, 3);
    EXPECT_EQ(At(party, "Y").Num, 4);
    EXPECT_EQ(At(party, "VehicleKind").Num, 3) << "aboard the airship";
    EXPECT_EQ(At(party, "Direction").Text, "01") << "right, from the step";
    EXPECT_EQ(At(party, "Facing").Text, "03") << "left, held through the step";
  }
}
