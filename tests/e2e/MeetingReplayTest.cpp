// Replays on the meeting fixture, where the parts of the game state meet: a parallel event that
// the player pushes against, a transfer by a parallel common event under a waiting script, a
// vehicle moved to another map with the player aboard under its own waiting script, common
// events whose ids have a gap, a battle whose page changes the party, a combo set on the map.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/HexBytes.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Down into the bell, whose script waits while common event 1 sends the party to (2, 2) of the
// looping map.
TPlayScript LoopKeys() {
  return TPlayScript().Press(380, "DOWN", 4);
}

// Left onto the trap: Ann's combo is set and the goblin's battle starts, whose page brings Bo in
// and sends Cy away; Fight once the party command opens.
TPlayScript BattleKeys() {
  return TPlayScript().Press(380, "LEFT", 4).Press(600, "RETURN");
}

// After New Game the party starts at (10, 8) of the hall, the parallel counter on its right,
// the bell below and the trap on its left.
class MeetingReplayTest : public TReplayTest {
protected:
  // The key script played on the fixture in test play for the frames, with the options.
  TProgramResult Play(const TPlayScript& keys, int frames, std::vector<std::string> options) {
    options.insert(options.begin(), {"--frames", std::to_string(frames)});
    return Replay(Game(), TitleNewGame() + keys, options, {"TestPlay", "", "Window"});
  }
  static std::string Game() { return FixtureGameFolder("meeting"); }
  std::string SaveAt(int frame, const std::string& name) {
    return std::to_string(frame) + ":" + Work.Path() + name;
  }
  TJsonValue Dump(const std::string& name) { return DumpSave(Game(), Work.Path() + name); }
  // The key script played for the frames without an error, and the state saved ten frames
  // before their end.
  TJsonValue PlayToSave(const TPlayScript& keys, int frames) {
    return PlayAndDump(Game(), TitleNewGame() + keys, frames - 10,
                       {"--frames", std::to_string(frames)}, {"TestPlay", "", "Window"});
  }
  // The party members' hero ids.
  static std::vector<int> Members(const TJsonValue& dump) {
    const std::string bytes = Bytes(At(dump, "QorgPartyInfo.MemberIds").Text);
    std::vector<int> ids;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      ids.push_back(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8);
    return ids;
  }
};

} // namespace

TEST_F(MeetingReplayTest, AParallelEventThePlayerPushesAgainstRunsOncePerFrame) {
  // The counter adds 1 to variable 1 in each pass of its script; the player holds right against
  // it, which updates it early in each frame.
  TProgramResult result =
      Play(TPlayScript().Press(380, "RIGHT", 80), 470,
           {"--save", SaveAt(400, "pushed1.qsd"), "--save", SaveAt(440, "pushed2.qsd")});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const TJsonValue first = Dump("pushed1.qsd"), second = Dump("pushed2.qsd");
  EXPECT_EQ(SavedVariable(second, 1) - SavedVariable(first, 1), 40);
  EXPECT_EQ(At(second, "QorgParty.X").Num, 10) << "the counter blocked every step";
}

TEST_F(MeetingReplayTest, AParallelTransferUnderAWaitingScriptLeavesItWithoutAnOwner) {
  // Down into the bell, whose script turns switch 1 on and waits a second; meanwhile common
  // event 1 sees the switch and sends the party to the looping map, which has no events. The
  // bell's script then ends on the new map.
  const TJsonValue dump = PlayToSave(LoopKeys(), 600);
  EXPECT_EQ(At(dump, "QorgParty.MapId").Num, 2);
  EXPECT_TRUE(SavedSwitch(dump, 4)) << "the bell's script ran to its end";
  EXPECT_TRUE(At(dump, "QorgScripter.CallStack").Items.empty());
}

TEST_F(MeetingReplayTest, AVehicleMovedWithThePlayerAboardLeavesItsScriptWithoutAnOwner) {
  // Down into the ferry on the looping map: its script brings the airship there, boards it and
  // sets it down on the hall, which has no event of the ferry's id; the script then waits a
  // second and ends on the hall.
  const TJsonValue dump = PlayToSave(LoopKeys().Press(600, "DOWN", 4), 760);
  const TJsonValue& party = At(dump, "QorgParty");
  EXPECT_EQ(At(party, "MapId").Num, 1);
  EXPECT_EQ(At(party, "X").Num, 15);
  EXPECT_EQ(At(party, "Y").Num, 10);
  EXPECT_EQ(At(party, "VehicleKind").Num, 3) << "aboard the airship";
  EXPECT_TRUE(SavedSwitch(dump, 8)) << "the ferry's script ran to its end";
  EXPECT_TRUE(At(dump, "QorgScripter.CallStack").Items.empty());
}

TEST_F(MeetingReplayTest, ACommonEventAfterAGapInTheIdsRunsAndIsSavedUnderItsId) {
  // The database holds common events 1 and 3; event 3 adds 1 to variable 2 in each frame.
  TProgramResult result = Play(
      TPlayScript(), 420, {"--save", SaveAt(400, "gap1.qsd"), "--save", SaveAt(410, "gap2.qsd")});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const TJsonValue first = Dump("gap1.qsd"), second = Dump("gap2.qsd");
  EXPECT_EQ(SavedVariable(second, 2) - SavedVariable(first, 2), 10);
  std::vector<double> ids;
  for (const TJsonValue& entry : At(second, "QorgCommonEvent").Items)
    ids.push_back(At(entry, "ID").Num);
  EXPECT_EQ(ids, (std::vector<double>{1, 3}));
  EXPECT_FALSE(EntryWithId(At(second, "QorgCommonEvent"), 3)
                   .Find("Runner")
                   ->Find("CallStack")
                   ->Items.empty());
}

TEST_F(MeetingReplayTest, AHeroWhoJoinsInBattleIsPlacedDrawnAndListed) {
  // The page runs as the battle starts: Bo takes his place beside Ann, and the status window
  // lists the party as it is now, without Cy.
  TProgramResult result = Play(
      BattleKeys(), 670, {"--shot", ShotAt(660, "joined"), "--save", SaveAt(660, "joined.qsd")});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(Members(Dump("joined.qsd")), (std::vector<int>{1, 2}));
  EXPECT_TRUE(MatchesGoldenShot("MeetingHeroJoinsInBattle.png", ShotPath("joined")));
}

TEST_F(MeetingReplayTest, ItemsHeroesAndEquipmentOfIdZeroChangeNothing) {
  // Up into the sign, whose script adds and removes the item, adds the hero, raises the hero and
  // equips the item that variable 9 names: it holds 0.
  const TJsonValue dump = PlayToSave(TPlayScript().Press(380, "UP", 4), 480);
  EXPECT_TRUE(SavedSwitch(dump, 7)) << "the script ran to its end";
  EXPECT_EQ(Members(dump), (std::vector<int>{1, 3}));
  EXPECT_EQ(At(dump, "QorgPartyInfo.InventoryCount").Num, 0);
}

TEST_F(MeetingReplayTest, AComboSetOnTheMapStrikesInTheNextBattle) {
  // The trap sets Ann's attack to strike three times; she attacks the goblin in the first turn,
  // and the troop's page logs its HP (900 at the start) into variable 3 after each action.
  const TJsonValue dump =
      PlayToSave(BattleKeys().Press(730, "RETURN").Press(790, "RETURN").Press(800, "RETURN"), 1000);
  const int32_t lost = 900 - SavedVariable(dump, 3);
  // A strike of hers takes about 30 HP (26 when she strikes once in this run).
  EXPECT_GE(lost, 60) << "three strikes";
  EXPECT_LE(lost, 120);
}

TEST_F(MeetingReplayTest, TheTitleAfterF12HoldsTheStateOfTheFirstTitle) {
  // A game is played on the hall, whose events are live, and F12 returns to the title.
  TProgramResult result =
      Play(TPlayScript().TapAt(400, "F12"), 700,
           {"--save", SaveAt(200, "first.qsd"), "--save", SaveAt(690, "again.qsd")});
  ASSERT_EQ(result.Status, 0) << result.Err;
  TJsonValue first = Dump("first.qsd"), again = Dump("again.qsd");
  // What only time moves on: the save's date and the frames since the reset.
  for (TJsonValue* dump : {&first, &again}) {
    for (auto& [key, value] : dump->Members) {
      if (key != "QorgSaveHeader" && key != "QorgSystem") continue;
      for (auto& [field, entry] : value.Members)
        if (field == "TimeStamp" || field == "FrameCount") entry = TJsonValue();
    }
  }
  EXPECT_EQ(WriteJson(again), WriteJson(first));
  EXPECT_TRUE(At(again, "QorgMap.Events").Items.empty());
}

TEST_F(MeetingReplayTest, ALoopingMapSmallerThanTheViewFillsTheScreen) {
  // The bell's transfer ends on the five by five looping map: every screen cell shows a tile.
  TProgramResult result = Play(LoopKeys(), 600, {"--shot", ShotAt(590, "loop")});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_TRUE(MatchesGoldenShot("MeetingSmallLoopingMap.png", ShotPath("loop")));
}

TEST_F(MeetingReplayTest, AFlyingAirshipWithoutASpriteCastsItsShadow) {
  // The airship, which the database gives no sprite, waits on the start; the decision key
  // boards it, and it has risen after 32 frames.
  TProgramResult result =
      Play(TPlayScript().TapAt(380, "RETURN"), 450, {"--shot", ShotAt(440, "flying")});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_TRUE(MatchesGoldenShot("MeetingAirshipShadow.png", ShotPath("flying")));
}

TEST_F(MeetingReplayTest, AClassChangeKeepsTheModifiersInsideTheirLimits) {
  // Right into the tutor: Ann reaches level 50 and becomes a giant with the stats of level 1.
  // The giant's curves give 15000 max HP and 1500 attack at level 50, so the modifiers that
  // bring her back to the curves' level-1 values would be -14999 and -1499.
  const TJsonValue dump = PlayToSave(LoopKeys().Press(600, "RIGHT", 4), 700);
  ASSERT_TRUE(SavedSwitch(dump, 2)) << "the tutor's script ran to its end";
  const TJsonValue& ann = EntryWithId(At(dump, "QorgPlayer"), 1);
  EXPECT_EQ(At(ann, "JobOverride").Num, 2);
  EXPECT_EQ(At(ann, "Level").Num, 50);
  EXPECT_EQ(At(ann, "MaxHPModifier").Num, -9999);
  EXPECT_EQ(At(ann, "AttackModifier").Num, -999);
}

TEST_F(MeetingReplayTest, AJumpIntoAChoicesBlockEntersNoCase) {
  // Left into the riddle, whose script jumps past its choice to a label just before the case of
  // the first choice; no choice was made, so neither case sets variable 6.
  const TJsonValue dump = PlayToSave(LoopKeys().Press(600, "LEFT", 4), 700);
  ASSERT_TRUE(SavedSwitch(dump, 3)) << "the riddle's script ran to its end";
  EXPECT_EQ(SavedVariable(dump, 6), 0);
}

TEST_F(MeetingReplayTest, AParallelEventMovesTheAirshipWithThePartyWithoutATransition) {
  // Up into the dock on the looping map: it brings the airship there and boards it; once it has
  // risen, the parallel launcher sets it down on the hall facing down. The party moves with it
  // at once, as a move: no erase and show (a transfer's erase would leave the
  // screen black at frame 666) and the direction the command gives.
  const TPlayScript keys = LoopKeys().Press(600, "UP", 4);
  TProgramResult result =
      Play(keys, 700, {"--shot", ShotAt(666, "launched"), "--save", SaveAt(690, "launched.qsd")});
  ASSERT_EQ(result.Status, 0) << result.Err;
  const TJsonValue dump = Dump("launched.qsd");
  const TJsonValue& party = At(dump, "QorgParty");
  EXPECT_EQ(At(party, "MapId").Num, 1);
  EXPECT_EQ(At(party, "X").Num, 15);
  EXPECT_EQ(At(party, "Y").Num, 10);
  EXPECT_EQ(At(party, "VehicleKind").Num, 3) << "aboard the airship";
  EXPECT_EQ(At(party, "Direction").Text, "02") << "down, as the command gives it";
  EXPECT_EQ(At(party, "Facing").Text, "02");
  EXPECT_TRUE(MatchesGoldenShot("MeetingParallelAirshipMove.png", ShotPath("launched")));
}
