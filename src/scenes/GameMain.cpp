#include "scenes/GameMain.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/QD_System.h"
#include "data/RuntimeData.h"
#include "graphics/GameWindows.h"
#include "media/MultiInput.h"
#include "media/Sonvex.h"
#include "platform/Application.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformIni.h"
#include "platform/Random.h"
#include "platform/SysUtils.h"
#include "platform/VirtualKeys.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_Debug.h"
#include "scenes/QS_Field.h"
#include "scenes/QS_GameOver.h"
#include "scenes/QS_Menu.h"
#include "scenes/QS_Name.h"
#include "scenes/QS_SaveFile.h"
#include "scenes/QS_Shop.h"
#include "scenes/QS_Title.h"
#include "state/GraphicsLinks.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"
#include "state/SaveData.h"
#include "state/SceneServices.h"

#include <memory>

namespace {

// The settings file named like the executable, in the game folder. The title captions the
// window and every error box, so it is shown as a name in a message is: on one line, and
// unable to drive a terminal.
std::string GameTitleFromSettings() {
  std::string exeName = ExtractFileName(ExecutablePath());
  size_t dot = exeName.rfind('.');
  if (dot != std::string::npos && dot > 0) exeName.resize(dot);
  std::string ini = FindNameInFolder(GameFolder, exeName + ".ini");
  if (ini.empty()) return "Untitled";
  return FileNameInMessage(ReadIniFile(ini)->ReadString("MOLVEN", "GameTitle", "Untitled"));
}

// Frees a scene the form made; the slot is emptied only when it holds that scene.
template <class T> void FreeScene(TQorScene*& slot, TLink<T>& scene) {
  T* made = scene.IfInstalled();
  if (slot == made) slot = nullptr;
  delete made;
  scene = nullptr;
}

// Makes the scene, installs it in its cell and gives it to the slot.
template <class T> void MakeScene(TQorScene*& slot, TLink<T>& scene) {
  T* made = new T();
  scene = made;
  slot = made;
}

} // namespace

int StrToInt(const std::string& text) {
  int value;
  if (!TryStrToInt(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}

TFormQorGameMain::TFormQorGameMain(std::vector<std::string> args) : Args(std::move(args)) {
  Application.OnCloseQuery = [this] { return FormCloseQuery(); };
}

TFormQorGameMain::~TFormQorGameMain() {
  FormDestroy();
}

const std::string& TFormQorGameMain::Argument(size_t position) const {
  static const std::string missing;
  return position >= 1 && position <= Args.size() ? Args[position - 1] : missing;
}

void TFormQorGameMain::FormCreate() {
  GameDisplay = new TVistrelDraw();
  GameDisplay->OnMain = [this] { VistrelDrawMain(); };
  GameDisplay->SetFrameRate(60);
  GameDisplay->SetMaxLag(20);
  GameDisplay->SetScreenZoom(true);
  GameDisplay->SetUseMovie(true);

  IsBattleTest = Argument(1) == "BattleTest";
  IsTestPlay = IsBattleTest || Argument(1) == "TestPlay";
  ShowLogo = !IsTestPlay;
  ShowTitle = Argument(2) != "HideTitle";
  GameDisplay->SetScreenMode(Argument(3) == "Window" ? smWindow : smFullScreen);

  // Saves go to the documents folder also when the game folder cannot take them.
  IsExeReadOnly = IsFileReadOnly(ExecutablePath()) || !IsFolderWritable(GameFolder);
  GameDisplay->Initialize();
  GameFolderName = ExtractFileName(ExcludeTrailingPathDelimiter(GameFolder));

  Application.Title = GameTitleFromSettings();
  Platform().SetCaption(Application.Title);
}

void TFormQorGameMain::FormShow() {
  GameDisplay->Present();
  AudioCreate();
  AudioEnableMidi();
  AudioEnableWave();
  Randomize();
  GameInput = new TMultiInput();
  OpenGameData();
  InstallGraphicsLinks();
  QorMessagePool = new TQorMessagePool();
  QorMessageWindow = new TQorMessageWindow();
  // The windows and the system graphic's own pieces are drawn onto the display's board.
  QorgSystem->SystemGraphic->Screen = GameDisplay->Board();
  CreateScenes();
}

void TFormQorGameMain::CreateScenes() {
  // A scene a test has put in place is kept.
  if (Scenes[scField] == nullptr) MakeScene(Scenes[scField], QorFieldScene);
  if (Scenes[scMenu] == nullptr) MakeScene(Scenes[scMenu], QorMenuScene);
  if (Scenes[scBattle] == nullptr) MakeScene(Scenes[scBattle], QorBattleScene);
  if (Scenes[scShop] == nullptr) MakeScene(Scenes[scShop], QorShopScene);
  if (Scenes[scName] == nullptr) MakeScene(Scenes[scName], QorNameScene);
  if (Scenes[scSaveFile] == nullptr) MakeScene(Scenes[scSaveFile], QorSaveFileScene);
  if (Scenes[scTitle] == nullptr) MakeScene(Scenes[scTitle], QorTitleScene);
  if (Scenes[scGameOver] == nullptr) MakeScene(Scenes[scGameOver], QorGameOverScene);
  if (Scenes[scDebug] == nullptr) MakeScene(Scenes[scDebug], QorDebugScene);
  // A new game and a load hand over to the field.
  if (TQorSaveFileScene* scene = QorSaveFileScene.IfInstalled())
    scene->FieldScene = Scenes[scField];
  if (TQorTitleScene* scene = QorTitleScene.IfInstalled()) scene->FieldScene = Scenes[scField];
  if (TQorMenuScene* scene = QorMenuScene.IfInstalled()) scene->FieldScene = Scenes[scField];
}

bool TFormQorGameMain::FormCloseQuery() {
  if (GameDisplay.IfInstalled() != nullptr && GameDisplay->Board() != nullptr) {
    for (int i = 0; i < 2; ++i) { // both buffers of a flip chain go black
      GameDisplay->Board()->Clear();
      GameDisplay->Present();
    }
  }
  // The display lets its board go once the close is accepted.
  if (QorgSystem.IfInstalled() != nullptr) QorgSystem->SystemGraphic->Screen = nullptr;
  AudioDestroy();
  return true;
}

void TFormQorGameMain::FormDestroy() {
  if (Destroyed) return;
  Destroyed = true;
  AudioDestroy();
  FreeLinked(GameInput);
  // The scenes the form made; a test's own stay with the test.
  FreeScene(Scenes[scField], QorFieldScene);
  FreeScene(Scenes[scMenu], QorMenuScene);
  FreeScene(Scenes[scBattle], QorBattleScene);
  FreeScene(Scenes[scShop], QorShopScene);
  // The game state before the map and the database it refers to.
  RemoveGraphicsLinks();
  FreeLinked(QorMessageWindow);
  FreeLinked(QorMessagePool);
  FreeScene(Scenes[scName], QorNameScene);
  FreeScene(Scenes[scSaveFile], QorSaveFileScene);
  FreeScene(Scenes[scTitle], QorTitleScene);
  FreeScene(Scenes[scGameOver], QorGameOverScene);
  FreeScene(Scenes[scDebug], QorDebugScene);
  CloseGameData();
  FreeLinked(GameDisplay);
}

void TFormQorGameMain::VistrelDrawMain() {
  ResetGame();
  for (;;) {
    if (IsBattleTest && QorgSystem->Scene != scBattle) {
      Application.CloseMainForm();
      return;
    }
    int scene = QorgSystem->Scene;
    ++QorgSystem->FrameCount;
    GameInput->Update();
    if (scene >= 0 && scene < static_cast<int>(Scenes.size()) && Scenes[scene] != nullptr)
      Scenes[scene]->Update();
    if (QorgSystem->Scene != scene) continue; // the new scene runs at once, in the same frame time
    TQorScene* current =
        scene >= 0 && scene < static_cast<int>(Scenes.size()) ? Scenes[scene] : nullptr;
    bool forced = scene == scField && current != nullptr && current->ForceDraw();
    if (GameDisplay->GetLag() < GameDisplay->MaxLag() / 2 || forced) {
      if (current != nullptr) current->Draw();
      GameDisplay->Present();
    }
    GameDisplay->WaitFrame();
  }
}

void TFormQorGameMain::ResetGame() {
  AudioStopMusic();
  AudioStopSounds();
  if (TVistrelBoard* board = GameDisplay->Board()) {
    board->Clear();
    board->Brightness = 0;
  }
  GameDisplay->Present();
  GameSaveData->Reset();
  QorMessagePool->Clear();
  QorMessageWindow->Hide();
  // Not the debugger: it opens again where it was left, within the game's lists, but on the
  // values of the game it then finds.
  for (int scene = scField; scene < scDebug; ++scene)
    if (Scenes[scene] != nullptr) Scenes[scene]->Reset();
  // A scene a test put in its place is not the debugger, whose link is then empty.
  if (TQorDebugScene* debugger = QorDebugScene.IfInstalled()) debugger->ForgetValues();
  while (Platform().IsKeyDown(VK_F12)) GameDisplay->WaitFrame();
  for (int i = 0; i < 20; ++i) GameDisplay->WaitFrame();
  if (IsBattleTest)
    SetupBattleTest();
  else
    QorgSystem->Scene = scTitle;
}

void TFormQorGameMain::SetupBattleTest() {
  QorgSystem->Scene = scBattle;
  BattleSetup = TBattleSetup();
  BattleSetup.CanEscape = true;
  try {
    BattleSetup.TroopId = StrToInt(Argument(4));
    BattleSetup.Formation = StrToInt(Argument(5));
    BattleSetup.BattleCondition = StrToInt(Argument(6));
    BattleSetup.TerrainId = StrToInt(Argument(7));
    if (BattleSetup.Formation == 0 && DBBattle->AutoLayout == 1 && BattleSetup.TerrainId >= 1)
      BattleSetup.BackdropName = DBGround->GetByID(BattleSetup.TerrainId)->BattleBackground;
    else
      BattleSetup.BackdropName = DBSystem->BattleTestBackground;
  } catch (const Exception&) {
    throw Exception(LoadResString(SMonsterGroupNotFound));
  }

  while (QorgPartyInfo->MemberCount > 0) QorgPartyInfo->RemoveMember(QorgPartyInfo->GetMemberId(0));
  for (int i = 0; i < DBSystem->TestParty.GetCount(); ++i) {
    const TQorTestPlayerItem& entry = *DBSystem->TestParty.GetItem(i);
    QorgPartyInfo->AddMember(entry.HeroId);
    TQorgPlayerItem& hero = *QorgPlayer->GetByID(entry.HeroId);
    hero.LoseLevels(100);
    hero.GainLevels(entry.Level - 1, false);
    for (int slot = 0; slot < EquipSlotCount; ++slot) hero.SetEquipment(slot, 0);
    for (int slot = 0; slot < EquipSlotCount; ++slot)
      if (hero.CanEquip(slot, entry.GetEquipment(slot))) hero.Equip(slot, entry.GetEquipment(slot));
    hero.RecoverAll();
  }
  // The scene is already the battle's, so this is whether an item serves in battle.
  for (int32_t item = 1; item <= DBItem->GetCount(); ++item)
    if (QorgPartyInfo->CanUseItem(item)) QorgPartyInfo->AddItems(item, MaxItemCount);
  QorgSystem->PlayMusic(QorgSystem->GetBattleMusic(), false);
  QorgSystem->PlaySound(QorgSystem->GetBattleStartSound());
}
