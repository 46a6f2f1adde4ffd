// The crowded square played by the headless runner: three hundred people walking into each
// other, into crates and into the player as the player walks a loop through them, routes that
// turn a switch and so change other people's pages, people who start a script as they bump into
// the player, and parallel scripts. The game state after 600 frames pins who stepped where, who
// was refused, who started and which page each shows.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

namespace {

class CrowdReplayTest : public TReplayTest {};

// The JSON on one line.
std::string OneLine(const TJsonValue& value) {
  std::string text = WriteJson(value), line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      line += text[i];
      continue;
    }
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    if (i + 1 < text.size() && text[i + 1] != '}' && text[i + 1] != ']') line += ' ';
  }
  return line;
}

} // namespace

TEST_F(CrowdReplayTest, TheCrowdAndThePlayerStandWhereTheyStoodAfterSixHundredFrames) {
  // New Game, then a loop right, down, left and up through the crowd.
  const TPlayScript keys = TitleNewGame()
                               .Press(240, "RIGHT", 90)
                               .Press(340, "DOWN", 80)
                               .Press(430, "LEFT", 90)
                               .Press(530, "UP", 70);
  const TJsonValue dump = PlayAndDump(FixtureGameFolder("crowd"), keys, 600, {"--frames", "610"},
                                      {"TestPlay", "", "Window"});
  // Everything but the header, which holds the time of saving; a line for each of the people.
  std::string state;
  for (const char* part :
       {"QorgSystem", "QorgParty", "QorgPartyInfo", "QorgScripter", "QorgCommonEvent"})
    state += std::string(part) + " " + OneLine(*dump.Find(part)) + "\n";
  TJsonValue map = TJsonValue::Object();
  for (const auto& [name, value] : At(dump, "QorgMap").Members) {
    if (name != "Events") map.Add(name, value);
    for (const TJsonValue& event : value.Items) state += "event " + OneLine(event) + "\n";
  }
  state += "QorgMap " + OneLine(map) + "\n";
  EXPECT_TRUE(MatchesGoldenText("CrowdReplayAt600.txt", state));
}
