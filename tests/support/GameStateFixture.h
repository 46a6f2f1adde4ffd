// The whole run-time game state on a fixture game, built as the program's start builds it, for
// tests of the state objects and of the scenes that stand on them.
//
// TGameState points GameFolder at a game folder, creates the display (as the main form's, on no
// window; the system graphic draws onto its board), the map tree (read), CurrentMap with its
// tile and character-set graphics, the database (read), the save data (created and reset: every
// program-wide state pointer is set), the windows' host, the party view and the zoom's state,
// the message pool and the message window. Its destructor frees them in reverse and puts
// GameFolder back. TGameStateTest is the gtest fixture: a fresh headless back-end and the built
// fixture game "basic" (tests/fixtures/basic).
#pragma once

#include "support/HeadlessFixture.h"
#include "support/TempFolder.h"

#include <memory>
#include <string>

class TVistrelDraw;

// build/fixtures/NAME/, the fixture game folder the build makes from tests/fixtures/NAME.
std::string FixtureGameFolder(const std::string& name);
// build/demo/, the demo game folder the build makes.
std::string DemoGameFolder();

// Copies the files of a game folder (with its sub-folders) into a temporary folder, for tests
// that write beside the game (save slots) or change its files.
void CopyGameFolder(const std::string& from, const TTempFolder& to);

class TGameState {
public:
  explicit TGameState(const std::string& gameFolder);
  ~TGameState();
  TGameState(const TGameState&) = delete;
  TGameState& operator=(const TGameState&) = delete;

private:
  void Open();
  void Free();
  std::string SavedGameFolder, SavedGameFolderName;
  std::unique_ptr<TVistrelDraw> Display;
};

// Changes something in every saved object of the open game state, as a little play would: the
// party on the fixture's map 1, a switch, a variable, the frame count, the screen's tone, a
// picture, a hero's level, gold, a teleport place, the encounter steps and a common event's run.
void PlaySomeGame();

// Empties the database as a new one is (each list one cleared item, id 1; the records cleared)
// and resets the game state on it, for tests that build the tables they need.
void EmptyDataBase();

class TGameStateTest : public THeadlessTest {
protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    State = std::make_unique<TGameState>(FixtureGameFolder("basic"));
  }
  void TearDown() override {
    State.reset();
    THeadlessTest::TearDown();
  }
  // Frees the game state and builds it again on another folder.
  void Reopen(const std::string& gameFolder) {
    State.reset();
    State = std::make_unique<TGameState>(gameFolder);
  }
  // The game state built again on a copy of the fixture game in the folder, for tests that
  // write beside the game or change its files.
  void ReopenCopy(const std::string& fixture, const TTempFolder& folder) {
    CopyGameFolder(FixtureGameFolder(fixture), folder);
    Reopen(folder.Path());
  }
  std::unique_ptr<TGameState> State;
};
