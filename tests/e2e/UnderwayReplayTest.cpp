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
TPlayScript PaintKeys() {
  return TitleNewGame().Press(380, "RIGHT", 4);
}

class UnderwayReplayTest : public TReplayTest {
protected:
  void SetUp() override { CopyGameFolder(FixtureGameFolder("underway"), Game); }
  // The key script played in test play for 800 frames, and the state saved after the frame.
  TJsonValue PlayToSave(const TPlayScript& keys, int at) {
    return PlayAndDump(Game.Path(), keys, at, {"--frames", "800"}, {"TestPlay", "", "Window"});
  }
  static const TJsonValue& Picture(const TJsonValue& dump) {
    return EntryWithId(At(dump, "QorgPicture"), 1);
  }
  static const TJsonValue& Screen(const TJsonValue& dump) { return At(dump, "QorgScreen"); }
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
  const TPlayScript keys = PaintKeys().TapAt(520, "RETURN");
  const TJsonValue played = PlayToSave(keys, 790);
  EXPECT_EQ(SavedVariable(played, 1), 31);
  EXPECT_FALSE(SavedSwitch(played, 1));
  const TJsonValue saved = DumpSave(Game.Path(), Game.Path() + "Save01.qsd");
  ASSERT_EQ(SavedVariable(saved, 1), 10) << "saved at the tenth turn";
  ASSERT_GT(At(Picture(saved), "frames").Num, 0) << "the picture on its way";
  ASSERT_GT(At(Screen(saved), "toneFrames").Num, 0) << "the tint on its way";
  // Loaded from the title, the game comes back with the picture and the tint where the save
  // left them, and plays on from the loop's turn after the save: no second save screen, the
  // thirtieth turn ends it, and both the picture and the tint arrive as in the game played on.
  const TJsonValue back = PlayToSave(TitleContinue(), 400);
  EXPECT_EQ(At(back, "QorgSystem.Scene").Text, "00");
  EXPECT_EQ(SavedVariable(back, 1), 10);
  ExpectUnderWayAlike(back, saved);
  const TJsonValue loaded = PlayToSave(TitleContinue(), 790);
  EXPECT_EQ(At(loaded, "QorgSystem.Scene").Text, "00");
  EXPECT_EQ(SavedVariable(loaded, 1), 31);
  EXPECT_FALSE(SavedSwitch(loaded, 1));
  EXPECT_EQ(At(Picture(loaded), "x").Num, 40);
  EXPECT_EQ(At(Screen(loaded), "toneRed").Num, 255);
  ExpectUnderWayAlike(loaded, played);
}

TEST_F(UnderwayReplayTest, ATimerEndingUnderAnOpenMessageTurnsAPageThatWaitsForIt) {
  // Left into the clock: timer 1 set to a second and started, then a message held open. The
  // timer reaches 0 seconds under the message, stops, and gives the clock its second page; that
  // page's own start waits for the message and the rest of the first page's script.
  const TPlayScript keys = TitleNewGame().Press(380, "LEFT", 4);
  const TJsonValue open = PlayToSave(keys, 600);
  const TJsonValue& party = At(open, "QorgPartyInfo");
  EXPECT_EQ(At(party, "Timer1Frames").Num, 59);
  EXPECT_FALSE(At(party, "Timer1Running").Bool);
  const TJsonValue& clock = EntryWithId(At(open, "QorgMap.Events"), 2);
  EXPECT_EQ(At(clock, "SpriteName").Text, "People") << "the second page's sprite";
  EXPECT_EQ(At(clock, "SpriteIndex").Num, 1);
  EXPECT_FALSE(SavedSwitch(open, 3)) << "the message still open";
  EXPECT_FALSE(SavedSwitch(open, 2));
  const TJsonValue after = PlayToSave(keys + TPlayScript().TapAt(620, "RETURN"), 760);
  EXPECT_EQ(At(after, "QorgSystem.Scene").Text, "00");
  EXPECT_TRUE(SavedSwitch(after, 3));
  EXPECT_TRUE(SavedSwitch(after, 2)) << "the second page ran after the first page's script";
  EXPECT_FALSE(At(EntryWithId(At(after, "QorgMap.Events"), 2), "Active").Bool);
}
