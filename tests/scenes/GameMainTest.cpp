/*
 * Runs the main form from creation to exit on the headless platform, against a small game in a
 * temporary folder, and checks exit status, message boxes and what the scenes saw. A test puts
 * probe scenes into the form's scene table from the creation callback, then drives the run from
 * frame hooks and probe callbacks. The game state is freed with the form, so those callbacks copy
 * what they need into locals, and the expectations follow once Run has returned. A run ends
 * through a close request at a chosen frame, an exception, or, in the battle tests, a change to
 * the game over scene.
 */
#include "scenes/GameMain.h"
#include "data/DataBaseObj.h"
#include "data/RuntimeData.h"
#include "graphics/GameWindows.h"
#include "platform/PlatformFiles.h"
#include "platform/VirtualKeys.h"
#include "scenes/MOLVEN.h"
#include "scenes/QS_Field.h"
#include "scenes/SceneTestSupport.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"
#include "state/SaveData.h"
#include "state/SceneServices.h"
#include "support/GameFolders.h"
#include "support/GameStateFixture.h"
#include "support/HeadlessFixture.h"
#include "support/TempFolder.h"

#include <functional>

namespace {

class GameMainTest : public THeadlessTest {
protected:
  // The game must be on disk and both paths set before a test calls Run. Tests that need other
  // data write over this game first.
  void SetUp() override {
    THeadlessTest::SetUp();
    WriteMinimalGame(Game, "Probe Quest");
    SetExecutablePathOverride(Game.Path() + "molven");
    GameFolder = Game.Path();
  }
  void TearDown() override {
    SetExecutablePathOverride("");
    THeadlessTest::TearDown();
  }
  // Closes the window after the given frame.
  void CloseAfter(int frame, std::function<void(int)> each = nullptr) {
    // The hook runs long after CloseAfter has returned, so it holds its own copies of the frame
    // and the callback. The callback goes before the close check, so it still sees the closing
    // frame itself; a test that samples at frame 50 of 50 relies on this.
    Headless->SetFrameHook([this, frame, each](int n) {
      if (each) each(n);
      if (n == frame) Headless->PostCloseRequest();
    });
  }
  // Form is set before the creation callback and stays usable by hooks and probes while the loop
  // runs. It must not be followed after Run returns, because the form is gone by then. A null
  // callback leaves the form's own scenes in place.
  int Run(std::vector<std::string> args, std::function<void(TFormQorGameMain&)> created) {
    return RunMainForm(std::move(args), [&](TFormQorGameMain& form) {
      Form = &form;
      if (created) created(form);
    });
  }
  TTempFolder Game;
  TFormQorGameMain* Form = nullptr;
};

} // namespace

TEST_F(GameMainTest, TheFormMakesTheFieldSceneZeroAndItsServicesTheFields) {
  int seen = 0;
  CloseAfter(5, [&](int) {
    TQorScene* field = Form->Scenes[scField];
    // The hook can fire before the form has made its field scene, and such frames are skipped. The
    // count of frames seen then proves that the comparison ran at least once.
    if (field == nullptr) return;
    ++seen;
    EXPECT_EQ(FieldServices.IfInstalled(), dynamic_cast<TQorFieldScene*>(field));
  });
  EXPECT_EQ(Run({"", "", "Window"}, nullptr), 0);
  EXPECT_GT(seen, 0);
  EXPECT_EQ(FieldServices.IfInstalled(), nullptr) << "uninstalled with the scene";
}

TEST_F(GameMainTest, ClosingTheWindowEndsWithoutABox) {
  TProbeScene title;
  // Closing at frame 40 leaves about 20 frames for the title after the 20 of the reset; the bound
  // of 15 below allows for a few spent at either end.
  CloseAfter(40);
  int presentsAtClose = 0;
  int status =
      Run({"", "", "Window"}, [&](TFormQorGameMain& form) { form.Scenes[scTitle] = &title; });
  presentsAtClose = Headless->PresentCount();
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(Headless->MessageBoxes().empty());
  EXPECT_EQ(title.Resets, 1);
  // With no lag in this run, each update is followed by its draw.
  EXPECT_EQ(title.Updates, title.Draws);
  EXPECT_GT(title.Updates, 15); // 20 frames of the reset, then the title's frames
  EXPECT_EQ(Headless->WindowCaption(), "Probe Quest");
  EXPECT_EQ(Headless->WindowWidth(), 640) << "a window at 2x";
  // The close query blacks the picture out.
  for (uint16_t pixel : Headless->PresentedPixels()) ASSERT_EQ(pixel, 0);
  EXPECT_GT(presentsAtClose, 2);
}

// The timeline is: press at frame 40, repeat at 41, release at 60, close at 120. One reset at the
// start and one for the press make 2; a repeat taken as a new press would make 3.
TEST_F(GameMainTest, F12UnwindsToTheLoopOnceAndResetsTheGameAgain) {
  TProbeScene title;
  int resetsWhenReleased = -1;
  CloseAfter(120, [&](int frame) {
    if (frame == 40) Headless->QueueKey(VK_F12, true);
    if (frame == 41) Headless->QueueKey(VK_F12, true, true); // auto-repeat: no second reset
    if (frame == 60) {
      // Sampled before the release is queued, so a value of 2 shows that the second reset had
      // already begun while the key was down.
      resetsWhenReleased = title.Resets;
      Headless->QueueKey(VK_F12, false);
    }
  });
  // Holds the frame number of the title's first update after the second reset, with 0 meaning not
  // yet seen. A release at frame 60 plus 20 frames of waiting puts it at 80 or later.
  int updatesBeforeRelease = 0;
  title.OnUpdate = [&] {
    if (title.Resets == 2 && updatesBeforeRelease == 0)
      updatesBeforeRelease = Headless->FrameNumber();
  };
  int status =
      Run({"", "", "Window"}, [&](TFormQorGameMain& form) { form.Scenes[scTitle] = &title; });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(title.Resets, 2);
  EXPECT_EQ(resetsWhenReleased, 2) << "the second reset waits while F12 is held";
  EXPECT_GE(updatesBeforeRelease, 60 + 20) << "then 20 frames more";
  EXPECT_TRUE(Headless->MessageBoxes().empty());
}

TEST_F(GameMainTest, EveryReturnToTheTitleResetsTheGameStateAndTheMessages) {
  TProbeScene title;
  bool stateAtStart = false, freshAfterReset = false;
  title.OnUpdate = [&] {
    // True for a single update, the first after the start. It checks that the state objects
    // already exist, then dirties a variable and the message pool so that the later reset has
    // something to clear.
    if (title.Resets == 1 && title.Updates == 1) {
      stateAtStart =
          GameSaveData.IfInstalled() != nullptr && QorgSaveHeader.IfInstalled() != nullptr &&
          QorMessagePool.IfInstalled() != nullptr && QorMessageWindow.IfInstalled() != nullptr;
      QorgSystem->SetVariable(1, 5);
      QorMessagePool->Add("a line for later");
    }
    // Nothing writes to the variable or the pool after the first update, so finding 0 and no lines
    // here can only come from the reset.
    if (title.Resets == 2 && !freshAfterReset)
      freshAfterReset = QorgSystem->GetVariable(1) == 0 && QorMessagePool->Lines.empty();
  };
  CloseAfter(90, [&](int frame) {
    if (frame == 40) Headless->QueueKey(VK_F12, true);
    if (frame == 41) Headless->QueueKey(VK_F12, false);
  });
  int status =
      Run({"", "", "Window"}, [&](TFormQorGameMain& form) { form.Scenes[scTitle] = &title; });
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(stateAtStart);
  EXPECT_EQ(title.Resets, 2);
  EXPECT_TRUE(freshAfterReset);
  EXPECT_EQ(GameSaveData.IfInstalled(), nullptr) << "freed with the form";
  EXPECT_EQ(QorgSystem.IfInstalled(), nullptr);
}

TEST_F(GameMainTest, AReturnToTheTitleFromTheDebuggerLeavesTheDebuggerAsItWas) {
  TProbeScene title, debugger;
  // The title hands over on each of its updates, so the debugger is the current scene when F12
  // arrives at frame 40, and again after the return.
  title.OnUpdate = [&] { QorgSystem->Scene = scDebug; };
  CloseAfter(90, [&](int frame) {
    if (frame == 40) Headless->QueueKey(VK_F12, true);
    if (frame == 41) Headless->QueueKey(VK_F12, false);
  });
  int status = Run({"TestPlay", "", "Window"}, [&](TFormQorGameMain& form) {
    form.Scenes[scTitle] = &title;
    form.Scenes[scDebug] = &debugger;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(title.Resets, 2);
  EXPECT_GT(debugger.Updates, 0);
  EXPECT_EQ(debugger.Resets, 0) << "neither at the start nor at the return";
}

TEST_F(GameMainTest, AnExceptionFromASceneShowsOneBoxAndEndsWithStatusOne) {
  TProbeScene title;
  // No close is scheduled: the exception alone must end the run. The update count staying at 5
  // shows that the loop does not go on after the box.
  title.OnUpdate = [&] {
    if (title.Updates == 5) throw Exception("Event script referenced a hero that does not exist.");
  };
  int status =
      Run({"", "", "Window"}, [&](TFormQorGameMain& form) { form.Scenes[scTitle] = &title; });
  EXPECT_EQ(status, 1);
  ASSERT_EQ(Headless->MessageBoxes().size(), 1u);
  EXPECT_EQ(Headless->MessageBoxes()[0].Caption, "Probe Quest");
  EXPECT_EQ(Headless->MessageBoxes()[0].Text,
            "Event script referenced a hero that does not exist.");
  EXPECT_EQ(title.Updates, 5);
}

// A title holding control characters captions the window and the error box on one line.
TEST_F(GameMainTest, TheTitlesControlCharactersAreShownAsEscapesInBothCaptions) {
  // Replaces the game from SetUp before the form reads it. The tab becomes \x09, the escape
  // character \x1B with a capital B, and the bell \x07, while the printable characters between
  // them stay as they are.
  WriteMinimalGame(Game, "Probe\tQuest\x1b]0;x\x07");
  TProbeScene title;
  title.OnUpdate = [] { throw Exception("Stopped."); };
  int status =
      Run({"", "", "Window"}, [&](TFormQorGameMain& form) { form.Scenes[scTitle] = &title; });
  EXPECT_EQ(status, 1);
  const std::string shown = "Probe\\x09Quest\\x1B]0;x\\x07";
  EXPECT_EQ(Headless->WindowCaption(), shown);
  ASSERT_EQ(Headless->MessageBoxes().size(), 1u);
  EXPECT_EQ(Headless->MessageBoxes()[0].Caption, shown);
}

TEST_F(GameMainTest, ASceneChangeCostsNoFrameWait) {
  // Plays the same 50 frames with or without one change of scene and returns the play frames
  // counted and the draws of both probes together. The draws are summed because the change splits
  // them between two scenes.
  auto playFramesAfter = [&](bool change) {
    FreshPlatform();
    TProbeScene title, field;
    title.OnUpdate = [&] {
      if (change && title.Updates == 3) QorgSystem->Scene = scField;
    };
    int64_t frames = 0;
    CloseAfter(50, [&](int frame) {
      // The frame count has to be read inside the run, as the system state does not outlive the
      // form.
      if (frame == 50) frames = QorgSystem->FrameCount;
    });
    Run({"", "", "Window"}, [&](TFormQorGameMain& form) {
      form.Scenes[scTitle] = &title;
      form.Scenes[scField] = &field;
    });
    return std::make_pair(frames, title.Draws + field.Draws);
  };
  auto [plainFrames, plainDraws] = playFramesAfter(false);
  auto [changedFrames, changedDraws] = playFramesAfter(true);
  // The update that changes the scene adds one to the play frames without using up a display
  // frame, and the total number of draws stays equal.
  EXPECT_EQ(changedFrames, plainFrames + 1);
  EXPECT_EQ(changedDraws, plainDraws);
}

TEST_F(GameMainTest, ALaggingFrameIsDrawnOnlyWhenTheFieldForcesIt) {
  for (bool forced : {false, true}) {
    FreshPlatform();
    TProbeScene title, field;
    field.Forced = forced;
    title.OnUpdate = [&] { QorgSystem->Scene = scField; };
    int drawsAtSlowFrame = -1;
    field.OnUpdate = [&] {
      // The delay is put inside the tenth update, after nine updates have each been drawn, so the
      // draw belonging to this update is the one in question.
      if (field.Updates == 10) {
        Headless->Advance(183); // exactly 10 frames behind
        drawsAtSlowFrame = field.Draws;
      }
    };
    CloseAfter(60);
    Run({"", "", "Window"}, [&](TFormQorGameMain& form) {
      form.Scenes[scTitle] = &title;
      form.Scenes[scField] = &field;
    });
    int drawnThatFrame = 0;
    // Every update but the slow one draws, unless forced.
    drawnThatFrame = field.Draws - (field.Updates - 1);
    EXPECT_EQ(drawnThatFrame, forced ? 1 : 0) << forced;
    EXPECT_EQ(drawsAtSlowFrame, 9);
  }
}

// The words count only in their exact case, and each is judged apart from the others: the last row
// ignores "battletest" yet still opens a window. With no arguments the logo and title are shown
// and the game is not in a window.
TEST_F(GameMainTest, LaunchSettingsFromTheCommandLine) {
  struct TCase {
    std::vector<std::string> Args;
    bool BattleTest, TestPlay, Logo, Title;
    bool Window;
  } cases[] = {
      {{}, false, false, true, true, false},
      {{"TestPlay", "HideTitle", "Window"}, false, true, false, false, true},
      {{"testplay", "hidetitle", "window"}, false, false, true, true, false},
      {{"battletest", "", "Window"}, false, false, true, true, true},
  };
  for (const TCase& c : cases) {
    FreshPlatform();
    CloseAfter(25);
    bool window = false;
    // The screen mode is read as soon as the form is created, while the display is there; the
    // launch flags are plain globals and can be read after the run.
    Run(c.Args, [&](TFormQorGameMain&) { window = GameDisplay->ScreenMode() == smWindow; });
    EXPECT_EQ(IsBattleTest, c.BattleTest);
    EXPECT_EQ(IsTestPlay, c.TestPlay);
    EXPECT_EQ(ShowLogo, c.Logo);
    EXPECT_EQ(ShowTitle, c.Title);
    EXPECT_EQ(window, c.Window);
  }
}

// The fourth argument is the troop and the seventh the terrain. "12abc" must not pass as 12, and a
// missing or empty number is refused too; all three failures end with the same monster group
// message and status 1.
TEST_F(GameMainTest, BattleTestArgumentsMustBeWholeIntegers) {
  struct TCase {
    std::vector<std::string> Args;
    bool Ok;
  } cases[] = {
      {{"BattleTest", "", "Window", "3", "0", "1", "2"}, true},
      {{"BattleTest", "", "Window", "12abc", "0", "1", "2"}, false},
      {{"BattleTest", "", "Window", "3", "0", "1"}, false},
      {{"BattleTest", "", "Window", "3", "", "1", "2"}, false},
  };
  for (const TCase& c : cases) {
    TProbeScene battle;
    TBattleSetup settings;
    battle.OnUpdate = [&] {
      // Copied on each update, so the values checked are those the battle scene itself was given.
      settings = BattleSetup;
      if (battle.Updates == 30) QorgSystem->Scene = scGameOver; // the battle has ended
    };
    FreshPlatform();
    size_t boxes = 0;
    int status = Run(c.Args, [&](TFormQorGameMain& form) { form.Scenes[scBattle] = &battle; });
    EXPECT_EQ(status, c.Ok ? 0 : 1) << c.Args[3];
    if (c.Ok) {
      EXPECT_EQ(settings.TroopId, 3);
      EXPECT_EQ(settings.TerrainId, 2);
      EXPECT_EQ(Headless->MessageBoxes().size(), boxes);
    } else {
      ASSERT_EQ(Headless->MessageBoxes().size(), boxes + 1);
      EXPECT_EQ(Headless->MessageBoxes().back().Text,
                "Event script referenced a monster group that does not exist.");
    }
  }
}

// The terrain's "Cave" is used only when the formation is 0, automatic layout is on and the
// terrain is not 0; changing any one of these gives the system's "Plain". Terrain 9 is not in the
// database, and that ends the run with the monster group box.
TEST_F(GameMainTest, BattleTestBackgroundFromTheTerrainOnlyWithAutomaticLayout) {
  struct TCase {
    const char* Formation;
    int AutoLayout;
    const char* Terrain;
    const char* Background; // nullptr: the monster-group box
  } cases[] = {
      {"0", 1, "2", "Cave"},  {"1", 1, "2", "Plain"}, {"0", 0, "2", "Plain"},
      {"0", 1, "0", "Plain"}, {"0", 1, "9", nullptr},
  };
  for (const TCase& c : cases) {
    FreshPlatform();
    // The database is written anew for each case, before Run, because the form loads it at the
    // start. Only terrain 2 gets a background.
    WriteMinimalDataBase(Game, [&] {
      DBBattle->AutoLayout = c.AutoLayout;
      DBGround->GetOrCreate(2)->BattleBackground = std::string("Cave");
      DBSystem->BattleTestBackground = std::string("Plain");
    });
    TProbeScene battle;
    std::string background;
    battle.OnUpdate = [&] {
      background = BattleSetup.BackdropName;
      QorgSystem->Scene = scGameOver;
    };
    int status = Run({"BattleTest", "", "Window", "1", c.Formation, "0", c.Terrain},
                     [&](TFormQorGameMain& form) { form.Scenes[scBattle] = &battle; });
    if (c.Background == nullptr) {
      EXPECT_EQ(status, 1);
      ASSERT_EQ(Headless->MessageBoxes().size(), 1u);
      EXPECT_EQ(Headless->MessageBoxes()[0].Text,
                "Event script referenced a monster group that does not exist.");
    } else {
      EXPECT_EQ(status, 0) << c.Formation << c.AutoLayout << c.Terrain;
      EXPECT_EQ(background, c.Background) << c.Formation << c.AutoLayout << c.Terrain;
    }
  }
}

TEST_F(GameMainTest, ABattleTestBuildsTheTestPartyWithLevelsEquipmentAndMedicine) {
  // The fixture game takes the place of the minimal one, as this test needs real heroes, equipment
  // and items.
  CopyGameFolder(FixtureGameFolder("basic"), Game);
  TProbeScene battle;
  std::vector<int32_t> members, levels, hp, maxHp;
  std::vector<std::array<int32_t, 5>> equipment;
  std::vector<std::pair<int32_t, int32_t>> items;
  std::string music;
  bool canEscape = false;
  // The lists are appended to without being cleared, so this has to run once only. The change to
  // the game over scene at its end sees to that; a second pass would double the members and fail
  // the comparison.
  battle.OnUpdate = [&] {
    for (int i = 0; i < QorgPartyInfo->MemberCount; ++i) {
      const TQorgPlayerItem& hero = *QorgPlayer->GetByID(QorgPartyInfo->GetMemberId(i));
      members.push_back(hero.ID);
      levels.push_back(hero.GetLevel());
      hp.push_back(hero.HP);
      maxHp.push_back(hero.GetMaxHP());
      equipment.push_back(hero.Equipment);
    }
    for (int i = 0; i < QorgPartyInfo->InventoryCount; ++i)
      items.emplace_back(QorgPartyInfo->GetItemId(i), QorgPartyInfo->GetItemCount(i));
    music = QorgSystem->Music[msCurrent].FileName;
    canEscape = BattleSetup.CanEscape;
    QorgSystem->Scene = scGameOver;
  };
  // Starts from the opposite value, so that finding true during the battle proves the battle test
  // set it.
  BattleSetup.CanEscape = false;
  int status = Run({"BattleTest", "", "Window", "1", "0", "0", "0"},
                   [&](TFormQorGameMain& form) { form.Scenes[scBattle] = &battle; });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(members, (std::vector<int32_t>{2, 1})) << "the test party alone, in its order";
  EXPECT_EQ(levels, (std::vector<int32_t>{5, 3}));
  EXPECT_EQ(hp, maxHp) << "recovered";
  EXPECT_GT(maxHp.at(0), 40) << "at level 5";
  // Stops the test here if a hero is missing, before the two entries are indexed.
  ASSERT_EQ(equipment.size(), 2u);
  EXPECT_EQ(equipment[0], (std::array<int32_t, 5>{2, 0, 0, 0, 0})) << "the helm is not for Rook";
  EXPECT_EQ(equipment[1], (std::array<int32_t, 5>{2, 0, 0, 4, 0}));
  // The whole inventory is compared, so an item of another kind, or a count other than 99, would
  // fail.
  EXPECT_EQ(items, (std::vector<std::pair<int32_t, int32_t>>{{1, 99}}))
      << "99 of each medicine that serves in battle";
  EXPECT_EQ(music, "Battle");
  EXPECT_TRUE(canEscape);
}
