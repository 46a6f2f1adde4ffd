/*
 * Points the program-wide folder names at a test game, then builds the display, the game data and
 * the windows in that order. Free undoes this in reverse and serves both the destructor and a
 * constructor that fails half way. The remaining functions change or empty the state once it is
 * open, through the same global pointers the program uses, so they need a live TGameState.
 */
#include "support/GameStateFixture.h"

#include "data/DataBaseObj.h"
#include "data/QD_CmnEvent.h"
#include "data/RuntimeData.h"
#include "graphics/GR_System.h"
#include "graphics/GameWindows.h"
#include "media/VistrelDraw.h"
#include "state/GraphicsLinks.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Picture.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_System.h"
#include "state/QGD_Teleport.h"
#include "state/SaveData.h"

#include <filesystem>

std::string FixtureGameFolder(const std::string& name) {
  return std::string(MOLVEN_BINARY_DIR) + "/fixtures/" + name + "/";
}

std::string DemoGameFolder() {
  return std::string(MOLVEN_BINARY_DIR) + "/demo/";
}

void CopyGameFolder(const std::string& from, const TTempFolder& to) {
  std::filesystem::copy(from, to.Path(),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
}

TGameState::TGameState(const std::string& gameFolder)
    : SavedGameFolder(GameFolder), SavedGameFolderName(GameFolderName) {
  GameFolder = gameFolder;
  // The folder must end in a slash: "/fixtures/basic/" has the parent "/fixtures/basic" and so the
  // name "basic", while without the slash the name would be "fixtures".
  GameFolderName = std::filesystem::path(gameFolder).parent_path().filename().string();
  try {
    Open();
  } catch (...) {
    // C++ runs no destructor for an object whose constructor throws, so the globals and the folder
    // names are put back here before the error goes on.
    Free();
    throw;
  }
}

void TGameState::Open() {
  // The display comes first and goes last, as the form's does; it paces as the form sets it.
  Display = std::make_unique<TVistrelDraw>();
  Display->SetFrameRate(60);
  Display->SetMaxLag(20);
  GameDisplay = Display.get();
  OpenGameData();
  InstallGraphicsLinks();
  QorMessagePool = new TQorMessagePool();
  QorMessageWindow = new TQorMessageWindow();
  // Needs both the board and the QorgSystem object, so it follows the display and the game data.
  QorgSystem->SystemGraphic->Screen = GameDisplay->Board();
}

TGameState::~TGameState() {
  Free();
}

void TGameState::Free() {
  FreeLinked(QorMessageWindow);
  FreeLinked(QorMessagePool);
  RemoveGraphicsLinks();
  CloseGameData();
  // The global is cleared before the display is freed, so it never points at a dead object.
  GameDisplay = nullptr;
  Display.reset();
  GameFolder = SavedGameFolder;
  GameFolderName = SavedGameFolderName;
}

void EmptyDataBase() {
  DataBase->Reset();
  QorgPlayer->Clear(); // the heroes are made again, for the emptied list
  GameSaveData->Reset();
}

// The open game needs a hero 1 and a common event 1, whose values are used here, and a map 1 for
// when the save is loaded.
void PlaySomeGame() {
  QorgParty->MapId = 1;       // loading enters the player's map
  QorgParty->RefreshSprite(); // the leader's, as after any transfer
  QorgSystem->SetSwitch(1, 1);
  QorgSystem->SetVariable(1, 42);
  QorgSystem->FrameCount = 1234;
  QorgScreen->SetTone(10, 20, 30, 40, 0);
  QorgPicture->GetByID(3)->Name = "Sun";
  QorgPlayer->GetByID(1)->Level = 7;
  QorgPartyInfo->AddGold(321);
  QorgTeleport->SetDestination(1, 4, 5, false, 0);
  QorgMap->EncounterStepsOverride = 33;
  QorgCommonEvent->GetByIndex(0)->Runner.Start(0, DBCommonEvent->GetByID(1)->Script);
}
