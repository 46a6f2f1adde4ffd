#include "support/GameStateFixture.h"

#include "data/RuntimeData.h"
#include "graphics/GameWindows.h"
#include "state/SaveData.h"

#include <filesystem>

std::string FixtureGameFolder(const std::string& name) {
  return std::string(MOLVEN_BINARY_DIR) + "/fixtures/" + name + "/";
}

void CopyGameFolder(const std::string& from, const TTempFolder& to) {
  std::filesystem::copy(from, to.Path(),
                        std::filesystem::copy_options::recursive |
                            std::filesystem::copy_options::overwrite_existing);
}

TGameState::TGameState(const std::string& gameFolder)
    : SavedGameFolder(GameFolder), SavedGameFolderName(GameFolderName) {
  GameFolder = gameFolder;
  GameFolderName = std::filesystem::path(gameFolder).parent_path().filename().string();
  try {
    Open();
  } catch (...) {
    Free();
    throw;
  }
}

void TGameState::Open() {
  OpenGameData();
  QorMessagePool = new TQorMessagePool();
  QorMessageWindow = new TQorMessageWindow();
}

TGameState::~TGameState() {
  Free();
}

void TGameState::Free() {
  delete QorMessageWindow;
  QorMessageWindow = nullptr;
  delete QorMessagePool;
  QorMessagePool = nullptr;
  CloseGameData();
  GameFolder = SavedGameFolder;
  GameFolderName = SavedGameFolderName;
}
