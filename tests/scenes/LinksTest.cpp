// Every program-wide object and link is installed once the main form has been shown; a link
// that is not installed raises an error naming it.
#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "scenes/GameMain.h"
#include "scenes/MOLVEN.h"
#include "scenes/QS_Battle.h"
#include "scenes/QS_Debug.h"
#include "scenes/QS_Field.h"
#include "scenes/QS_GameOver.h"
#include "scenes/QS_Menu.h"
#include "scenes/QS_Name.h"
#include "scenes/QS_SaveFile.h"
#include "scenes/QS_Shop.h"
#include "scenes/QS_Title.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_Character.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Map.h"
#include "state/QGD_Monster.h"
#include "state/QGD_Panorama.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Picture.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"
#include "state/QGD_Teleport.h"
#include "state/SaveData.h"
#include "state/SceneServices.h"
#include "support/GameStateFixture.h"
#include "support/HeadlessFixture.h"
#include "support/RaisesError.h"

#include "platform/PlatformFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

namespace {

// The cells that FormShow fills, by name. A new program-wide object or link goes here (a test
// below finds every cell the headers declare and fails on one that is missing here).
std::vector<std::pair<const char*, const void*>> ProgramWideCells() {
  return {
      {"GameDisplay", GameDisplay},
      {"GameInput", GameInput},
      {"MapTree", MapTree},
      {"CurrentMap", CurrentMap},
      {"CurrentMap->ChipSetGraphic", CurrentMap ? CurrentMap->ChipSetGraphic : nullptr},
      {"CurrentMap->CharSetCache", CurrentMap ? CurrentMap->CharSetCache : nullptr},
      {"DataBase", DataBase},
      {"DBPlayer", DBPlayer},
      {"DBSkill", DBSkill},
      {"DBItem", DBItem},
      {"DBMonster", DBMonster},
      {"DBMonGroup", DBMonGroup},
      {"DBGround", DBGround},
      {"DBAttrib", DBAttrib},
      {"DBStatus", DBStatus},
      {"DBAnimation", DBAnimation},
      {"DBChipSet", DBChipSet},
      {"DBVocabulary", DBVocabulary},
      {"DBSystem", DBSystem},
      {"DBSwitch", DBSwitch},
      {"DBVariable", DBVariable},
      {"DBCommonEvent", DBCommonEvent},
      {"DBJob", DBJob},
      {"DBAnimation2", DBAnimation2},
      {"DBBattle", DBBattle},
      {"GameSaveData", GameSaveData},
      {"QorgSaveHeader", QorgSaveHeader},
      {"QorgSystem", QorgSystem},
      {"QorgScreen", QorgScreen},
      {"QorgPicture", QorgPicture},
      {"QorgParty", QorgParty},
      {"QorgBoat", QorgBoat},
      {"QorgShip", QorgShip},
      {"QorgAirship", QorgAirship},
      {"QorgPlayer", QorgPlayer},
      {"QorgPartyInfo", QorgPartyInfo},
      {"QorgTeleport", QorgTeleport},
      {"QorgMap", QorgMap},
      {"QorgPanorama", QorgPanorama},
      {"QorgScripter", QorgScripter},
      {"QorgCommonEvent", QorgCommonEvent},
      {"QorgMonster", QorgMonster},
      {"QorgBattleScripter", QorgBattleScripter},
      {"CharacterWorld", CharacterWorld},
      {"QorMessagePool", QorMessagePool},
      {"QorMessageWindow", QorMessageWindow},
      {"WindowHost", WindowHost},
      {"PartyView", PartyView},
      {"TransitionState", TransitionState},
      {"FieldServices", FieldServices},
      {"BattleServices", BattleServices},
      {"QorFieldScene", QorFieldScene},
      {"QorMenuScene", QorMenuScene},
      {"QorBattleScene", QorBattleScene},
      {"QorShopScene", QorShopScene},
      {"QorNameScene", QorNameScene},
      {"QorSaveFileScene", QorSaveFileScene},
      {"QorTitleScene", QorTitleScene},
      {"QorGameOverScene", QorGameOverScene},
      {"QorDebugScene", QorDebugScene},
  };
}

struct TDeclaredCell {
  std::string Name, File;
  bool Checked; // a TLink
};

// Each match of the pattern in the lines of the files under src/ with the extension, with the
// file's name.
template <class TEach>
void ForEachMatch(const char* extension, const std::regex& pattern, TEach each) {
  const std::filesystem::path src = std::filesystem::path(MOLVEN_SOURCE_DIR) / "src";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (entry.path().extension() != extension) continue;
    std::ifstream in(entry.path());
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, pattern)) each(m, entry.path().filename().string());
  }
}

// Every program-wide cell the engine's headers declare: "extern TLink<T> Name;" or
// "extern T* Name;".
std::vector<TDeclaredCell> DeclaredCells() {
  std::vector<TDeclaredCell> cells;
  ForEachMatch(".h", std::regex(R"(^extern\s+(TLink<\w+>|\w+\s*\*)\s*(\w+)\s*;)"),
               [&](const std::smatch& m, const std::string& file) {
                 cells.push_back({m[2].str(), file, m[1].str().starts_with("TLink<")});
               });
  return cells;
}

class LinksTest : public THeadlessTest {};

TEST_F(LinksTest, EveryProgramWideCellIsFilledOnceTheFormIsShownAndEmptiedAtTheEnd) {
  TTempFolder game;
  CopyGameFolder(FixtureGameFolder("basic"), game);
  GameFolder = game.Path();
  SetExecutablePathOverride(game.Path() + "molven");
  // The links are looked at once the first frame has been waited for: the form is shown and
  // the frame loop runs.
  std::vector<std::string> empty;
  bool looked = false;
  Headless->SetFrameHook([&](int frame) {
    if (frame == 1) {
      looked = true;
      for (const auto& [name, cell] : ProgramWideCells())
        if (cell == nullptr) empty.push_back(name);
    }
    if (frame == 30) Headless->PostCloseRequest();
  });
  int status = RunMainForm({"", "", "Window"});
  SetExecutablePathOverride("");
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(looked);
  EXPECT_TRUE(empty.empty()) << "not installed: " << testing::PrintToString(empty);
  for (const auto& [name, cell] : ProgramWideCells())
    EXPECT_EQ(cell, nullptr) << name << " outlives the form";
}

TEST_F(LinksTest, ALinkThatIsNotInstalledRaisesAnErrorNamingIt) {
  // Through each of the link's ways in.
  ASSERT_EQ(FieldServices, nullptr);
  EXPECT_TRUE(RaisesMissingLink([] { FieldServices->CheckGameOver(); }, "FieldServices"));
  EXPECT_TRUE(RaisesMissingLink([] { (*QorgParty).Clear(); }, "QorgParty"));
  EXPECT_TRUE(RaisesMissingLink([] { DBItem.Get(); }, "DBItem"));
  // The scenes ask the input poller through one helper.
  ASSERT_EQ(GameInput, nullptr);
  EXPECT_TRUE(RaisesMissingLink([] { ScenePressed(ibDecision); }, "GameInput"));
  EXPECT_TRUE(RaisesMissingLink([] { SceneRepeated(ibDown); }, "GameInput"));
}

TEST_F(LinksTest, EveryCellTheHeadersDeclareIsListedCheckedAndNamedAsItIs) {
  std::set<std::string> listed;
  for (const auto& [name, cell] : ProgramWideCells()) listed.insert(name);
  const std::vector<TDeclaredCell> cells = DeclaredCells();
  EXPECT_GT(cells.size(), 50u);
  std::set<std::string> plain;
  for (const TDeclaredCell& cell : cells) {
    EXPECT_TRUE(listed.count(cell.Name))
        << cell.File << ": " << cell.Name << " is not in the links test's list";
    if (!cell.Checked) plain.insert(cell.Name);
  }
  EXPECT_TRUE(plain.empty()) << "plain pointers, not TLinks: " << testing::PrintToString(plain);
  // A TLink's error names the cell as the code does.
  int definitions = 0;
  ForEachMatch(".cpp", std::regex(R"re(^TLink<\w+>\s+(\w+)\("(\w+)"\);)re"),
               [&](const std::smatch& m, const std::string& file) {
                 ++definitions;
                 EXPECT_EQ(m[1].str(), m[2].str()) << file;
               });
  EXPECT_EQ(definitions, static_cast<int>(cells.size() - plain.size()))
      << "every TLink declared is defined with its name";
}

class DisplayLinkTest : public TGameStateTest {};

// What draws onto the display's board, and the music's start that puts the frame clock right,
// have no quiet answer without the display: each runs with it and raises without it.
TEST_F(DisplayLinkTest, WhatDrawsOrResynchronisesRaisesWithoutTheDisplay) {
  QorgPanorama->Setup("Sky", true, false, false, false, false, false, false, false, false, 0, 0, 20,
                      15);
  QorgPanorama->LoadImage();
  QorgAirship->Active = 1;
  QorgAirship->Flying = 1;
  QorgParty->RefreshSprite(); // the leader's, as after any transfer
  ASSERT_TRUE(QorgParty->Active);
  QorgAirship->SpriteName = "Vehicles";
  TQorMusic town;
  town.FileName = "Town";
  const struct {
    const char* Name;
    std::function<void()> Call;
  } cases[] = {
      {"the music's resync", [&] { QorgSystem->PlayMusic(town, true); }},
      {"a member's face", [] { QorgPartyInfo->DrawFace(0, 10, 20); }},
      {"a piece of the panorama", [] { QorgPanorama->DrawBlock(16, 32, 0, 0); }},
      {"a map character", [] { QorgParty->Draw(); }},
      {"the airship in the air", [] { QorgAirship->Draw(); }},
  };
  TVistrelDraw* display = GameDisplay;
  for (const auto& c : cases) {
    EXPECT_NO_THROW(c.Call()) << c.Name;
    GameDisplay = nullptr;
    EXPECT_TRUE(RaisesMissingLink(c.Call, "GameDisplay")) << c.Name;
    GameDisplay = display;
  }
}

} // namespace
