// Replays on the guard fixture, where a parallel script sets switch 4 every frame to what switch
// 3 is, so nearly always to the value switch 4 holds, and the pages of a watcher and a lantern
// read switch 4: they must turn whenever the lever above the party's start changes switch 3.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GuardReplayTest : public TReplayTest {};

// What a dumped save shows of the switches and of the watcher (event 3) and the lantern
// (event 4): their sprites, and whether the lantern lets all pass, as an event without a page
// does.
std::string Seen(const TJsonValue& dump) {
  const TJsonValue& events = At(dump, "QorgMap.Events");
  const auto sprite = [&](int id) {
    const TJsonValue& e = EntryWithId(events, id);
    return At(e, "SpriteName").Text + " " +
           std::to_string(static_cast<int>(At(e, "SpriteIndex").Num));
  };
  return std::string("switch 3 ") + (SavedSwitch(dump, 3) ? "on" : "off") + ", switch 4 " +
         (SavedSwitch(dump, 4) ? "on" : "off") + "; watcher " + sprite(3) + ", lantern " +
         sprite(4) + (At(EntryWithId(events, 4), "Through").Bool ? " passable" : " solid");
}

} // namespace

TEST_F(GuardReplayTest, PagesThatReadWhatAGuardSetsEveryFrameTurnWhenItChanges) {
  // New Game; a while as it is; the lever pulled, a while; pulled back, a while.
  TPlayScript keys(220);
  keys.Tap("RETURN", 150);
  std::vector<std::pair<int, std::string>> saves;
  const auto save = [&](const std::string& name) {
    keys.Wait(60);
    saves.emplace_back(keys.Frame, Work.Path() + name + ".qsd");
    keys.Wait(2);
  };
  save("start");
  keys.Move("UP");
  keys.Tap("RETURN");
  save("pulled");
  keys.Tap("RETURN");
  save("back");
  std::vector<std::string> options;
  for (const auto& [frame, file] : saves) {
    options.push_back("--save");
    options.push_back(std::to_string(frame) + ":" + file);
  }
  const TProgramResult result =
      Replay(FixtureGameFolder("guard"), keys, options, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  const char* expected[] = {
      "switch 3 off, switch 4 off; watcher People 2, lantern  0 passable",
      "switch 3 on, switch 4 on; watcher Objects 0, lantern Objects 1 solid",
      "switch 3 off, switch 4 off; watcher People 2, lantern Objects 1 passable",
  };
  for (size_t i = 0; i < saves.size(); ++i)
    EXPECT_EQ(Seen(DumpSave(FixtureGameFolder("guard"), saves[i].second)), expected[i])
        << saves[i].second;
}
