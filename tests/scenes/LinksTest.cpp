// Every program-wide object and link is installed once the main form has been shown; a link
// that is not installed raises an error naming it.
#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "graphics/GameWindows.h"
#include "graphics/QS_Base.h"
#include "media/AudioSonvex.h"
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
      {"GameDisplay", GameDisplay.IfInstalled()},
      {"GameInput", GameInput.IfInstalled()},
      {"MapTree", MapTree.IfInstalled()},
      {"CurrentMap", CurrentMap.IfInstalled()},
      {"CurrentMap->ChipSetGraphic",
       CurrentMap.IfInstalled() ? CurrentMap->ChipSetGraphic : nullptr},
      {"CurrentMap->CharSetCache", CurrentMap.IfInstalled() ? CurrentMap->CharSetCache : nullptr},
      {"DataBase", DataBase.IfInstalled()},
      {"DBPlayer", DBPlayer.IfInstalled()},
      {"DBSkill", DBSkill.IfInstalled()},
      {"DBItem", DBItem.IfInstalled()},
      {"DBMonster", DBMonster.IfInstalled()},
      {"DBMonGroup", DBMonGroup.IfInstalled()},
      {"DBGround", DBGround.IfInstalled()},
      {"DBAttrib", DBAttrib.IfInstalled()},
      {"DBStatus", DBStatus.IfInstalled()},
      {"DBAnimation", DBAnimation.IfInstalled()},
      {"DBChipSet", DBChipSet.IfInstalled()},
      {"DBVocabulary", DBVocabulary.IfInstalled()},
      {"DBSystem", DBSystem.IfInstalled()},
      {"DBSwitch", DBSwitch.IfInstalled()},
      {"DBVariable", DBVariable.IfInstalled()},
      {"DBCommonEvent", DBCommonEvent.IfInstalled()},
      {"DBJob", DBJob.IfInstalled()},
      {"DBAnimation2", DBAnimation2.IfInstalled()},
      {"DBBattle", DBBattle.IfInstalled()},
      {"GameSaveData", GameSaveData.IfInstalled()},
      {"QorgSaveHeader", QorgSaveHeader.IfInstalled()},
      {"QorgSystem", QorgSystem.IfInstalled()},
      {"QorgScreen", QorgScreen.IfInstalled()},
      {"QorgPicture", QorgPicture.IfInstalled()},
      {"QorgParty", QorgParty.IfInstalled()},
      {"QorgBoat", QorgBoat.IfInstalled()},
      {"QorgShip", QorgShip.IfInstalled()},
      {"QorgAirship", QorgAirship.IfInstalled()},
      {"QorgPlayer", QorgPlayer.IfInstalled()},
      {"QorgPartyInfo", QorgPartyInfo.IfInstalled()},
      {"QorgTeleport", QorgTeleport.IfInstalled()},
      {"QorgMap", QorgMap.IfInstalled()},
      {"QorgPanorama", QorgPanorama.IfInstalled()},
      {"QorgScripter", QorgScripter.IfInstalled()},
      {"QorgCommonEvent", QorgCommonEvent.IfInstalled()},
      {"QorgMonster", QorgMonster.IfInstalled()},
      {"QorgBattleScripter", QorgBattleScripter.IfInstalled()},
      {"CharacterWorld", CharacterWorld.IfInstalled()},
      {"QorMessagePool", QorMessagePool.IfInstalled()},
      {"QorMessageWindow", QorMessageWindow.IfInstalled()},
      {"WindowHost", WindowHost.IfInstalled()},
      {"PartyView", PartyView.IfInstalled()},
      {"TransitionState", TransitionState.IfInstalled()},
      {"FieldServices", FieldServices.IfInstalled()},
      {"BattleServices", BattleServices.IfInstalled()},
      {"QorFieldScene", QorFieldScene.IfInstalled()},
      {"QorMenuScene", QorMenuScene.IfInstalled()},
      {"QorBattleScene", QorBattleScene.IfInstalled()},
      {"QorShopScene", QorShopScene.IfInstalled()},
      {"QorNameScene", QorNameScene.IfInstalled()},
      {"QorSaveFileScene", QorSaveFileScene.IfInstalled()},
      {"QorTitleScene", QorTitleScene.IfInstalled()},
      {"QorGameOverScene", QorGameOverScene.IfInstalled()},
      {"QorDebugScene", QorDebugScene.IfInstalled()},
      {"SonvexAudio", SonvexAudio.IfInstalled()},
  };
}

// The program-wide objects the headers declare that are values, not cells: each lives as long
// as the program, from before main, so there is nothing to install and nothing can be missing.
const std::set<std::string>& ProgramWideValues() {
  static const std::set<std::string> values = {
      // The application object, a static of the platform.
      "Application",
      // The launch settings and the game folder, set once from the command line.
      "GameFolder", "GameFolderName", "IsBattleTest", "IsTestPlay", "ShowLogo", "ShowTitle",
      "IsExeReadOnly",
      // The set-up record of each kind a command hands its scene.
      "BattleSetup", "ShopSetup", "NameEntrySetup", "SaveFileSetup",
      // Where the debug scene's pages were left, kept between visits.
      "DebugPageKind", "DebugSwitchGroup", "DebugVariableGroup", "DebugItemCursor"};
  return values;
}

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

// What an extern declaration declares.
enum TDeclaredKind {
  dkLink,     // a TLink
  dkConstant, // a const object that holds no pointer of its own: a table
  dkFunction,
  dkPointer, // a pointer of any spelling: T*, T* const, const T*, unique_ptr, shared_ptr, ...
  dkObject,  // any other object, which can be changed
};

struct TDeclaration {
  std::string Name, File;
  TDeclaredKind Kind;
};

// The declaration (what follows "extern", without its ";") read as a type and a name, outside
// the type's template arguments: a "(" makes it a function, a "*", "&" or a smart pointer a
// pointer, a "const" or "constexpr" a constant.
TDeclaration ReadDeclaration(const std::string& declaration, const std::string& file) {
  std::string outer; // the declaration with its template arguments left out
  int depth = 0;
  for (char c : declaration) {
    if (c == '<') ++depth;
    if (depth == 0) outer += c;
    if (c == '>') --depth;
  }
  const std::string declarator = outer.substr(0, outer.find('('));
  std::smatch m;
  std::regex_search(declarator, m, std::regex(R"((\w+)\s*(\[[^\]]*\]\s*)*$)"));
  const std::string name = m[1].str(), type = m.prefix().str();
  const auto has = [&](const char* pattern) {
    return std::regex_search(type, std::regex(pattern));
  };
  TDeclaredKind kind = dkObject;
  if (outer.find('(') != std::string::npos)
    kind = dkFunction;
  else if (std::regex_match(type, std::regex(R"(\s*TLink\s*)")) &&
           declaration.find("TLink<") != std::string::npos)
    kind = dkLink;
  else if (has(R"([*&]|\b\w*_ptr\b)"))
    kind = dkPointer;
  else if (has(R"(\b(const|constexpr)\b)"))
    kind = dkConstant;
  return {name, file, kind};
}

// Every object and function the engine's headers declare "extern".
std::vector<TDeclaration> Declarations() {
  std::vector<TDeclaration> declarations;
  ForEachMatch(".h", std::regex(R"(^\s*extern\s+(?!"C")([^;]*);)"),
               [&](const std::smatch& m, const std::string& file) {
                 declarations.push_back(ReadDeclaration(m[1].str(), file));
               });
  return declarations;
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
  ASSERT_EQ(FieldServices.IfInstalled(), nullptr);
  EXPECT_TRUE(RaisesMissingLink([] { FieldServices->CheckGameOver(); }, "FieldServices"));
  EXPECT_TRUE(RaisesMissingLink([] { (*QorgParty).Clear(); }, "QorgParty"));
  EXPECT_TRUE(RaisesMissingLink([] { DBItem.Get(); }, "DBItem"));
  // The scenes ask the input poller through one helper.
  ASSERT_EQ(GameInput.IfInstalled(), nullptr);
  EXPECT_TRUE(RaisesMissingLink([] { ScenePressed(ibDecision); }, "GameInput"));
  EXPECT_TRUE(RaisesMissingLink([] { SceneRepeated(ibDown); }, "GameInput"));
}

TEST(LinksCensus, ADeclarationIsReadWhateverItsSpelling) {
  const struct {
    const char* Declaration;
    TDeclaredKind Kind;
  } cases[] = {
      {"TLink<TQorgSystem> QorgSystem", dkLink},
      {"TLink< TQorgSystem > QorgSystem", dkLink},
      {"TQorgSystem* QorgSystem", dkPointer},
      {"TQorgSystem *QorgSystem", dkPointer},
      {"TQorgSystem* const QorgSystem", dkPointer},
      {"const TQorgSystem* QorgSystem", dkPointer},
      {"TQorgSystem& QorgSystem", dkPointer},
      {"std::unique_ptr<TQorgSystem> QorgSystem", dkPointer},
      {"const std::shared_ptr<TQorgSystem> QorgSystem", dkPointer},
      {"std::vector<TLink<TQorgSystem>> QorgSystem", dkObject},
      {"TQorgSystem QorgSystem", dkObject},
      {"std::string GameFolder", dkObject},
      {"int32_t Groups[4]", dkObject},
      {"const TExtensionList ImageExtensions", dkConstant},
      {"const std::array<const char*, 2 * Rows * Columns> NameInputTable", dkConstant},
      {"const TResourceFolder ResourceFolders[19]", dkConstant},
      {"int32_t MovePause(int32_t frequency)", dkFunction},
      {"TQorgSystem* FindSystem()", dkFunction},
  };
  for (const auto& c : cases) {
    const TDeclaration read = ReadDeclaration(c.Declaration, "File.h");
    EXPECT_EQ(read.Kind, c.Kind) << c.Declaration;
    EXPECT_NE(read.Name, "") << c.Declaration;
  }
  EXPECT_EQ(ReadDeclaration("const TResourceFolder ResourceFolders[19]", "").Name,
            "ResourceFolders");
  EXPECT_EQ(ReadDeclaration("std::unique_ptr<TAudio> SonvexAudio", "").Name, "SonvexAudio");
}

TEST_F(LinksTest, EveryCellTheHeadersDeclareIsAListedTLinkNamedAsItIs) {
  std::set<std::string> listed;
  for (const auto& [name, cell] : ProgramWideCells()) listed.insert(name);
  std::set<std::string> values;
  int links = 0;
  for (const TDeclaration& d : Declarations()) {
    const std::string where = d.File + ": " + d.Name;
    switch (d.Kind) {
    case dkLink:
      ++links;
      EXPECT_TRUE(listed.count(d.Name)) << where << " is not in the links test's list";
      break;
    case dkPointer:
      ADD_FAILURE() << where << " is a pointer, not a TLink";
      break;
    case dkObject:
      values.insert(d.Name);
      EXPECT_TRUE(ProgramWideValues().count(d.Name))
          << where << " is an object that can change, not a TLink";
      break;
    case dkConstant:
    case dkFunction:
      break;
    }
  }
  EXPECT_GT(links, 50);
  for (const std::string& value : ProgramWideValues())
    EXPECT_TRUE(values.count(value)) << value << " is no value the headers declare";
  // A TLink's error names the cell as the code does.
  int definitions = 0;
  ForEachMatch(".cpp", std::regex(R"re(^TLink<\w+>\s+(\w+)\("(\w+)"\);)re"),
               [&](const std::smatch& m, const std::string& file) {
                 ++definitions;
                 EXPECT_EQ(m[1].str(), m[2].str()) << file;
               });
  EXPECT_EQ(definitions, links) << "every TLink declared is defined with its name";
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
  TVistrelDraw* display = &*GameDisplay;
  for (const auto& c : cases) {
    EXPECT_NO_THROW(c.Call()) << c.Name;
    GameDisplay = nullptr;
    EXPECT_TRUE(RaisesMissingLink(c.Call, "GameDisplay")) << c.Name;
    GameDisplay = display;
  }
}

} // namespace
