// Replays on the underway fixture, where things on their way meet: a save made from the middle
// of a parallel common event's loop while its picture moves and its tint changes, loaded from
// the title and played on; and a timer that ends while a message is open.
#include "molven-data/Json.h"
#include "support/GameStateFixture.h"
#include "support/Replay.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// New Game once the title is up, and a step right into the painter.
constexpr const char* PaintKeys = "220 RETURN tap\n380 RIGHT down\n384 RIGHT up\n";
// Continue, and the first slot of the list.
constexpr const char* ContinueKeys = "220 DOWN down\n222 DOWN up\n240 RETURN tap\n300 RETURN tap\n";

class UnderwayReplayTest : public TReplayTest {
protected:
  void SetUp() override { CopyGameFolder(FixtureGameFolder("underway"), Game); }
  // The key script played in test play for 800 frames, and the state saved after the frame.
  TJsonValue PlayToSave(const std::string& keys, int at) {
    const std::string save = Work.Path() + "state.qsd";
    const TProgramResult result =
        Replay(Game.Path(), keys, {"--frames", "800", "--save", std::to_string(at) + ":" + save},
               {"TestPlay", "", "Window"});
    EXPECT_EQ(result.Status, 0) << result.Err;
    EXPECT_EQ(result.Err, "");
    return DumpSave(Game.Path(), save);
  }
  static const TJsonValue& Picture(const TJsonValue& dump) {
    return EntryWithId(*dump.Find("QorgPicture"), 1);
  }
  static const TJsonValue& Screen(const TJsonValue& dump) { return *dump.Find("QorgScreen"); }
  // The fields of the picture and the tone that say where each is on its way.
  static void ExpectUnderWayAlike(const TJsonValue& got, const TJsonValue& want) {
    for (const char* field : {"x", "y", "magnification", "topTransparency", "frames"}) {
      SCOPED_TRACE(field);
      EXPECT_EQ(Picture(got).Find(field)->Num, Picture(want).Find(field)->Num);
    }
    for (const char* field : {"toneRed", "toneGreen", "toneBlue", "toneFrames"}) {
      SCOPED_TRACE(field);
      EXPECT_EQ(Screen(got).Find(field)->Num, Screen(want).Find(field)->Num);
    }
  }

  TTempFolder Game;
};

} // namespace

TEST_F(UnderwayReplayTest, ASaveFromAParallelLoopWithAPictureAndATintOnTheirWayPlaysOnLoaded) {
  // Right into the painter: its common event shows the emblem, sends it to (40, 40) and tints
  // the screen red, each over 300 frames, and opens the save screen at the tenth turn of its
  // loop; slot 1 is saved, and the loop goes on to its thirtieth turn, which turns switch 1 off
  // (the turn under way still counts, so 31).
  const std::string keys = std::string(PaintKeys) + "520 RETURN tap\n";
  const TJsonValue played = PlayToSave(keys, 790);
  EXPECT_EQ(SavedVariable(played, 1), 31);
  EXPECT_FALSE(SavedSwitch(played, 1));
  const TJsonValue saved = DumpSave(Game.Path(), Game.Path() + "Save01.qsd");
  ASSERT_EQ(SavedVariable(saved, 1), 10) << "saved at the tenth turn";
  ASSERT_GT(Picture(saved).Find("frames")->Num, 0) << "the picture on its way";
  ASSERT_GT(Screen(saved).Find("toneFrames")->Num, 0) << "the tint on its way";
  // Loaded from the title, the game comes back with the picture and the tint where the save
  // left them, and plays on from the loop's turn after the save: no second save screen, the
  // thirtieth turn ends it, and both the picture and the tint arrive as in the game played on.
  const TJsonValue back = PlayToSave(ContinueKeys, 400);
  EXPECT_EQ(back.Find("QorgSystem")->Find("Scene")->Text, "00");
  EXPECT_EQ(SavedVariable(back, 1), 10);
  ExpectUnderWayAlike(back, saved);
  const TJsonValue loaded = PlayToSave(ContinueKeys, 790);
  EXPECT_EQ(loaded.Find("QorgSystem")->Find("Scene")->Text, "00");
  EXPECT_EQ(SavedVariable(loaded, 1), 31);
  EXPECT_FALSE(SavedSwitch(loaded, 1));
  EXPECT_EQ(Picture(loaded).Find("x")->Num, 40);
  EXPECT_EQ(Screen(loaded).Find("toneRed")->Num, 255);
  ExpectUnderWayAlike(loaded, played);
}

TEST_F(UnderwayReplayTest, ATimerEndingUnderAnOpenMessageTurnsAPageThatWaitsForIt) {
  // Left into the clock: timer 1 set to a second and started, then a message held open. The
  // timer reaches 0 seconds under the message, stops, and gives the clock its second page; that
  // page's own start waits for the message and the rest of the first page's script.
  const std::string keys = "220 RETURN tap\n380 LEFT down\n384 LEFT up\n";
  const TJsonValue open = PlayToSave(keys, 600);
  const TJsonValue& party = *open.Find("QorgPartyInfo");
  EXPECT_EQ(party.Find("Timer1Frames")->Num, 59);
  EXPECT_FALSE(party.Find("Timer1Running")->Bool);
  const TJsonValue& clock = EntryWithId(*open.Find("QorgMap")->Find("Events"), 2);
  EXPECT_EQ(clock.Find("SpriteName")->Text, "People") << "the second page's sprite";
  EXPECT_EQ(clock.Find("SpriteIndex")->Num, 1);
  EXPECT_FALSE(SavedSwitch(open, 3)) << "the message still open";
  EXPECT_FALSE(SavedSwitch(open, 2));
  const TJsonValue after = PlayToSave(keys + "620 RETURN tap\n", 760);
  EXPECT_EQ(after.Find("QorgSystem")->Find("Scene")->Text, "00");
  EXPECT_TRUE(SavedSwitch(after, 3));
  EXPECT_TRUE(SavedSwitch(after, 2)) << "the second page ran after the first page's script";
  EXPECT_FALSE(EntryWithId(*after.Find("QorgMap")->Find("Events"), 2).Find("Active")->Bool);
}
