/*
 * Drives the list of save slots, for loading and for saving, against real slot files. A test first
 * prepares the files, their times and the last used slot, then Open fills the shared SaveFileSetup
 * and runs the frame that starts the scene. Keys move the cursor, choose or cancel; the outcome is
 * read from the cursor and top slot, the sounds, the next scene code and the game state. Files and
 * globals outlive a single case, so the loops reset the scene and set the values they depend on
 * before each round.
 */
#include "scenes/QS_SaveFile.h"

#include "data/DataBaseObj.h"
#include "platform/PlatformFiles.h"
#include "platform/VirtualKeys.h"
#include "scenes/SceneTestSupport.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/SaveData.h"
#include "state/SceneServices.h"
#include "support/FakeFieldServices.h"
#include "support/Golden.h"
#include "support/RaisesError.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class SaveFileSceneTest : public TSceneTest {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    QorgSystem->Scene = scSaveFile;
    QorgParty->MapId = 1; // loading enters the player's map
  }
  // Saves the game in the slots, one second apart.
  void SaveIn(std::initializer_list<int> slots) {
    for (int slot : slots) {
      // The clock has to move between saves, as the newest slot is found by its time: after
      // SaveIn({1, 3}) that is slot 3.
      Headless->Advance(1000);
      GameSaveData->SaveSlot(slot);
    }
  }
  void Open(bool saveMode, bool fromMenu = false) {
    SaveFileSetup.SaveMode = saveMode;
    SaveFileSetup.FromMenu = fromMenu;
    Frame(Scene);
    ASSERT_TRUE(Scene.Started);
  }
  // Presses the key and runs frames until the cursor has moved and the column stands still.
  void Step(int virtualKey) {
    PressKey(Scene, virtualKey);
    // Keys are not taken while the column slides, so a following Step would be lost if this one
    // did not wait for the offset to reach 0.
    Frame(Scene);
    while (Scene.ScrollOffset != 0) Frame(Scene);
  }
  // Whether anything but the background colour stands in the arrow's place.
  bool ArrowAt(int y) {
    // Drawing without running a frame shows exactly the TopSlot and ArrowCounter that the test has
    // set.
    Scene.Draw();
    // The sample comes from the left edge of the screen, well clear of columns 152 to 167 where
    // the arrows stand.
    const uint16_t back = Screen().GetScanLine(36)[0];
    for (int row = y; row < y + 8; ++row)
      for (int x = 152; x < 168; ++x)
        if (Screen().GetScanLine(row)[x] != back) return true;
    return false;
  }
  std::string SlotFile(int slot) { return GameSaveData->GetSlotFileName(slot); }
  TQorSaveFileScene Scene;
};

} // namespace

TEST_F(SaveFileSceneTest, TheSlotListsForLoadingAndSaving) {
  QorgPartyInfo->AddMember(1);
  SaveIn({1, 3});
  Open(false);
  EXPECT_EQ(Scene.CursorSlot, 3) << "the newest save";
  EXPECT_EQ(Scene.TopSlot, 1);
  EXPECT_GT(Scene.SlotWindow(3).SlotTime, Scene.SlotWindow(1).SlotTime);
  EXPECT_EQ(Scene.SlotWindow(2).SlotTime, 0);
  Frames(Scene, 3);
  EXPECT_TRUE(MatchesGoldenBoard("SaveFileLoad.png", Screen()));

  // Cancel ends the loading list, so that the next Open starts the scene again in the other mode.
  // It also changes the scene code, which is therefore put back by hand.
  PressKey(Scene, VK_ESCAPE);
  Frame(Scene);
  QorgSystem->Scene = scSaveFile;
  QorgSystem->LastSaveSlot = 14;
  Open(true);
  EXPECT_EQ(Scene.CursorSlot, 14);
  // Three slots fit on the screen and the starting slot is placed lowest: 14 - 2 = 12.
  EXPECT_EQ(Scene.TopSlot, 12);
  Frames(Scene, 3);
  EXPECT_TRUE(MatchesGoldenBoard("SaveFileSave.png", Screen()));
}

TEST_F(SaveFileSceneTest, WhereTheCursorStarts) {
  // Loading starts on the newest save and ignores the last slot: with 2, 11 and 4 saved in that
  // order it is 4, although the last slot is 9. Saving starts on the last slot and ignores the
  // files, held within 1 to 15, so 40 gives 15 and -3 gives 1. The top slot is the cursor minus 2,
  // but at least 1.
  struct TCase {
    bool SaveMode;
    int32_t LastSlot;
    std::vector<std::vector<int>> Saves; // groups saved at one time, one second apart
    int Cursor, Top;
  } cases[] = {
      {false, 1, {}, 1, 1},
      {false, 1, {{3, 9}}, 3, 1}, // the same time stamp: the lower slot
      {false, 9, {{2}, {11}, {4}}, 4, 2},
      {false, 1, {{15}}, 15, 13},
      {true, 1, {{6}}, 1, 1},
      {true, 15, {}, 15, 13},
      {true, 40, {}, 15, 13}, // a save file may hold any number
      {true, -3, {}, 1, 1},
      {true, 0, {}, 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.SaveMode << " " << c.LastSlot);
    // Slot files stay on disk between the rounds, and one left over could be the newest save of
    // the next case.
    for (int slot = 1; slot <= SaveSlotCount; ++slot) RemoveFile(SlotFile(slot));
    for (const std::vector<int>& group : c.Saves) {
      // The clock moves once for a whole group, which is how slots 3 and 9 get equal times.
      Headless->Advance(1000);
      for (int slot : group) GameSaveData->SaveSlot(slot);
    }
    Scene.Reset();
    QorgSystem->Scene = scSaveFile;
    QorgSystem->LastSaveSlot = c.LastSlot;
    Open(c.SaveMode);
    EXPECT_EQ(Scene.CursorSlot, c.Cursor);
    EXPECT_EQ(Scene.TopSlot, c.Top);
    EXPECT_TRUE(Scene.SlotWindow(c.Cursor).CursorActive);
  }
}

TEST_F(SaveFileSceneTest, TheCursorScrollsTheColumnAndStopsAtTheEnds) {
  Open(false);
  Step(VK_UP);
  EXPECT_EQ(Scene.CursorSlot, 1);
  Step(VK_DOWN);
  Step(VK_DOWN);
  EXPECT_EQ(Scene.CursorSlot, 3);
  EXPECT_EQ(Scene.TopSlot, 1);
  // Only the two moves down made a sound; the key up on slot 1 did nothing and stayed silent.
  EXPECT_EQ(Host->Sounds, (std::vector<TSystemSoundKind>{sskCursor, sskCursor}));

  // Step would wait until the slide is over, so a single frame is run here to catch its beginning.
  PressKey(Scene, VK_DOWN);
  Frame(Scene);
  EXPECT_EQ(Scene.CursorSlot, 4);
  EXPECT_EQ(Scene.TopSlot, 2);
  EXPECT_FALSE(Scene.SlotWindow(3).CursorVisible);
  EXPECT_TRUE(Scene.SlotWindow(4).CursorActive);
  // The column slides up 64 pixels in 8 frames and takes no key meanwhile.
  std::vector<int> places;
  // The place is noted before each frame: it starts at 232 and falls by 8, so the last value noted
  // is 176 and the eighth frame reaches 232 - 64 = 168. The key pressed and released on the way is
  // dropped, not kept for later, so the cursor is still on slot 4 afterwards.
  for (int i = 0; i < 8; ++i) {
    places.push_back(Scene.SlotWindow(4).Y);
    if (i == 2) Headless->QueueKey(VK_DOWN, true);
    if (i == 3) Headless->QueueKey(VK_DOWN, false);
    Frame(Scene);
  }
  EXPECT_EQ(places, (std::vector<int>{232, 224, 216, 208, 200, 192, 184, 176}));
  EXPECT_EQ(Scene.SlotWindow(4).Y, 168);
  EXPECT_EQ(Scene.ScrollOffset, 0);
  EXPECT_EQ(Scene.CursorSlot, 4);

  // Eleven steps lead from slot 4 to 15; the other three press against the end and must change
  // nothing.
  for (int i = 0; i < 14; ++i) Step(VK_DOWN);
  EXPECT_EQ(Scene.CursorSlot, 15);
  EXPECT_EQ(Scene.TopSlot, 13);
  // Slots 14 and 13 are already on the screen, so only the third step, to slot 12, moves the top
  // slot.
  Step(VK_UP);
  Step(VK_UP);
  Step(VK_UP);
  EXPECT_EQ(Scene.CursorSlot, 12);
  EXPECT_EQ(Scene.TopSlot, 12);
}

TEST_F(SaveFileSceneTest, TheScrollArrowsShowWhereSlotsAreHiddenAndBlink) {
  Open(false);
  // The up arrow is missing at top slot 1 and the down arrow at 13, where slot 15 is the lowest
  // shown. Both blink together, 20 counts on and 20 off: 59 / 20 = 2 is even and shows them, 60 /
  // 20 = 3 is odd and hides them.
  struct TCase {
    int Top, Counter;
    bool Up, Down;
  } cases[] = {
      {1, 0, false, true}, {1, 19, false, true},  {1, 20, false, false}, {7, 40, true, true},
      {7, 59, true, true}, {7, 60, false, false}, {13, 0, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Top << " " << c.Counter);
    Scene.TopSlot = c.Top;
    Scene.ArrowCounter = c.Counter;
    EXPECT_EQ(ArrowAt(32), c.Up);
    EXPECT_EQ(ArrowAt(232), c.Down);
  }
}

TEST_F(SaveFileSceneTest, SavingCountsTheSaveAndGoesBack) {
  for (bool fromMenu : {false, true}) {
    SCOPED_TRACE(fromMenu);
    Scene.Reset();
    Host->Sounds.clear();
    QorgSystem->Scene = scSaveFile;
    // Both values are set in each round, because the load at the end of a round replaces them with
    // the saved ones.
    QorgSystem->SaveCount = 4;
    QorgSystem->LastSaveSlot = 1;
    Open(true, fromMenu);
    Step(VK_DOWN);
    PressKey(Scene, VK_RETURN);
    EXPECT_FALSE(Frame(Scene));
    EXPECT_EQ(QorgSystem->Scene, fromMenu ? scMenu : scField);
    EXPECT_EQ(QorgSystem->SaveCount, 5);
    EXPECT_EQ(QorgSystem->LastSaveSlot, 2);
    EXPECT_EQ(Host->Sounds, (std::vector<TSystemSoundKind>{sskCursor, sskDecision}));
    EXPECT_FALSE(Scene.Started);
    EXPECT_EQ(Screen().Brightness, 0);
    // The file already holds the new count and slot.
    QorgSystem->SaveCount = 0;
    QorgSystem->LastSaveSlot = 9;
    // The live values were just overwritten, so 5 and 2 can only come from the file. The scene
    // therefore has to raise the count and note the slot before it writes.
    ASSERT_TRUE(GameSaveData->LoadSlot(2));
    EXPECT_EQ(QorgSystem->SaveCount, 5);
    EXPECT_EQ(QorgSystem->LastSaveSlot, 2);
  }
}

TEST_F(SaveFileSceneTest, AFailedSaveBuzzesAndKeepsTheCountAndTheSlot) {
  std::filesystem::create_directories(SlotFile(4)); // nothing can be written over a folder
  QorgSystem->SaveCount = 5;
  QorgSystem->LastSaveSlot = 3;
  Open(true);
  // The list opens on the last slot, 3, so one step leads to the blocked slot 4.
  Step(VK_DOWN);
  Host->Sounds.clear();
  PressKey(Scene, VK_RETURN);
  EXPECT_TRUE(Frame(Scene));
  EXPECT_EQ(Host->Sounds, (std::vector<TSystemSoundKind>{sskBuzzer}));
  // The new count belongs in the file and so is set before the write; when the write fails, the
  // old count and slot must be back.
  EXPECT_EQ(QorgSystem->SaveCount, 5);
  EXPECT_EQ(QorgSystem->LastSaveSlot, 3);
  EXPECT_EQ(QorgSystem->Scene, scSaveFile);
  EXPECT_TRUE(Scene.Started);
  // Another slot still takes the save.
  Step(VK_DOWN);
  PressKey(Scene, VK_RETURN);
  EXPECT_FALSE(Frame(Scene));
  EXPECT_TRUE(FileExists(SlotFile(5)));
  // The failed attempt leaves no trace in the count: 5 becomes 6, not 7.
  EXPECT_EQ(QorgSystem->SaveCount, 6);
}

TEST_F(SaveFileSceneTest, CancelGoesBackToWhoeverOpenedTheList) {
  // FromMenu matters only for saving, where it chooses between menu and field; a cancelled load
  // goes to the title either way.
  struct TCase {
    bool SaveMode, FromMenu;
    TSceneCode Next;
  } cases[] = {
      {false, false, scTitle},
      {false, true, scTitle},
      {true, false, scField},
      {true, true, scMenu},
  };
  for (const TCase& c : cases) {
    Scene.Reset();
    Host->Sounds.clear();
    QorgSystem->Scene = scSaveFile;
    Open(c.SaveMode, c.FromMenu);
    PressKey(Scene, VK_ESCAPE);
    EXPECT_FALSE(Frame(Scene));
    EXPECT_EQ(QorgSystem->Scene, c.Next);
    EXPECT_EQ(Host->Sounds, (std::vector<TSystemSoundKind>{sskCancel}));
    EXPECT_EQ(SaveFileSetup.SaveMode, c.SaveMode) << "the set-up stays as it was";
  }
}

TEST_F(SaveFileSceneTest, LoadingAnEmptyOrVanishedSlotBuzzes) {
  SaveIn({2});
  Open(false);
  ASSERT_EQ(Scene.CursorSlot, 2);
  // The file goes after the list has read it, so the slot still looks filled and the loss shows
  // only when it is chosen.
  RemoveFile(SlotFile(2));
  PressKey(Scene, VK_RETURN);
  EXPECT_TRUE(Frame(Scene));
  EXPECT_EQ(Host->Sounds, (std::vector<TSystemSoundKind>{sskBuzzer}));
  EXPECT_EQ(Scene.SlotWindow(2).SlotTime, 0) << "shown empty now";
  EXPECT_TRUE(Scene.SlotWindow(2).CursorActive);

  // The second press meets a slot already shown as empty, which is a different case from the
  // vanished file but ends in the same buzzer.
  Host->Sounds.clear();
  PressKey(Scene, VK_RETURN);
  EXPECT_TRUE(Frame(Scene));
  EXPECT_EQ(Host->Sounds, (std::vector<TSystemSoundKind>{sskBuzzer}));
  EXPECT_EQ(QorgSystem->Scene, scSaveFile);
  EXPECT_TRUE(Scene.Started);
}

TEST_F(SaveFileSceneTest, ASlotThatFailsToLoadBuzzesAndLeavesTheGameAsItWas) {
  TFakeFieldServices services;
  TProbeScene field;
  Scene.FieldScene = &field;
  TQorMusic town;
  town.FileName = "Town";
  QorgSystem->PlayMusic(town, false);
  // A party on a map whose file is gone: the frame is whole, the load fails.
  QorgParty->MapId = 99;
  QorgSystem->SetVariable(1, 42);
  SaveIn({3});
  QorgParty->MapId = 1;
  // The file holds 42 and the running game 7, so reading 7 after the failed load shows that the
  // earlier state is back.
  QorgSystem->SetVariable(1, 7);
  Open(false);
  ASSERT_EQ(Scene.CursorSlot, 3);
  ASSERT_GT(Scene.SlotWindow(3).SlotTime, 0) << "listed";
  PressKey(Scene, VK_RETURN);
  EXPECT_TRUE(Frame(Scene));
  // The slot is accepted first, hence the decision sound; the buzzer follows when the load itself
  // fails. A vanished file gives the buzzer alone.
  EXPECT_EQ(Host->Sounds, (std::vector<TSystemSoundKind>{sskDecision, sskBuzzer}));
  EXPECT_EQ(QorgSystem->Scene, scSaveFile);
  EXPECT_EQ(QorgSystem->GetVariable(1), 7);
  EXPECT_EQ(QorgParty->MapId, 1);
  EXPECT_EQ(QorgSystem->Music[msCurrent].FileName, "Town");
  EXPECT_EQ(QorgSystem->MusicStopped, 0) << "the music plays again";
  // The list comes back on the next frame, the slot still in it.
  EXPECT_TRUE(Frame(Scene));
  EXPECT_TRUE(Scene.Started);
  EXPECT_EQ(Scene.CursorSlot, 3);
  EXPECT_GT(Scene.SlotWindow(3).SlotTime, 0);
}

TEST_F(SaveFileSceneTest, LoadingRestoresTheGameAndHandsOverToTheField) {
  TFakeFieldServices services;
  TProbeScene field;
  Scene.FieldScene = &field;
  TQorMusic town;
  town.FileName = "Town";
  // A fade other than 0 is saved, so that the 0 expected after loading must have been set by the
  // load.
  town.FadeIn = 500;
  QorgSystem->PlayMusic(town, false);
  QorgSystem->SetVariable(1, 42);
  SaveIn({5});
  QorgSystem->SetVariable(1, 7);
  // With the music stopped beforehand, only the load can have started it again.
  QorgSystem->StopMusic();
  Open(false);
  ASSERT_EQ(Scene.CursorSlot, 5);
  PressKey(Scene, VK_RETURN);
  // Taken after the key press, so the frames that PressKey may run are not counted.
  const int before = FrameNumber();
  EXPECT_FALSE(Frame(Scene));
  // The fade out by 20, 48 and 16 frame waits, the field's fade in by 3.
  EXPECT_EQ(FrameNumber() - before, 5 + 64 + 34);
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_EQ(QorgSystem->GetVariable(1), 42);
  EXPECT_EQ(QorgSystem->Music[msCurrent].FileName, "Town");
  EXPECT_EQ(QorgSystem->Music[msCurrent].FadeIn, 0) << "the saved music starts at once";
  EXPECT_EQ(QorgSystem->MusicStopped, 0);
  // The field is drawn at least once for each of the 34 frames of its fade in.
  EXPECT_GE(field.Draws, 34);
  EXPECT_EQ(Screen().Brightness, 100);
  EXPECT_EQ(Host->Sounds, (std::vector<TSystemSoundKind>{sskDecision}));

  // Without a field scene the load still happens, then the missing scene is named.
  QorgSystem->SetVariable(1, 7);
  // The finished load left the code at scField, so the list has to be asked for again; slot 5 is
  // still on disk and is chosen as the newest.
  QorgSystem->Scene = scSaveFile;
  Scene.FieldScene = nullptr;
  Open(false);
  PressKey(Scene, VK_RETURN);
  EXPECT_TRUE(RaisesError([&] { Frame(Scene); }, "FieldScene is not installed."));
  EXPECT_EQ(QorgSystem->GetVariable(1), 42);
}
