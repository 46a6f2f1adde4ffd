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
#include "scenes/SceneSupport.h"
#include "scenes/SceneTestSupport.h"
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

namespace {

// The cells that FormShow fills, by name. A new program-wide object or link goes here.
std::vector<std::pair<const char*, const void*>> ProgramWideCells() {
  return {
      {"GameDisplay", GameDisplay},
      {"GameInput", GameInput},
      {"MapTree", MapTree},
      {"CurrentMap", CurrentMap},
      {"CurrentMap->ChipSetGraphic", CurrentMap ? CurrentMap->ChipSetGraphic.get() : nullptr},
      {"CurrentMap->CharSetCache", CurrentMap ? CurrentMap->CharSetCache.get() : nullptr},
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
      {"QorBattleScene", QorBattleScene},
      {"BattleServices", BattleServices},
  };
}

class LinksTest : public THeadlessTest {};

TEST_F(LinksTest, EveryProgramWideCellIsFilledOnceTheFormIsShownAndEmptiedAtTheEnd) {
  TTempFolder game;
  CopyGameFolder(FixtureGameFolder("basic"), game);
  GameFolder = game.Path();
  SetExecutablePathOverride(game.Path() + "molven");
  Headless->SetFrameHook([this](int frame) {
    if (frame == 30) Headless->PostCloseRequest();
  });
  // The title looks at the links on its first frame.
  TProbeScene title;
  std::vector<std::string> empty;
  bool looked = false;
  title.OnUpdate = [&] {
    if (looked) return;
    looked = true;
    for (const auto& [name, cell] : ProgramWideCells())
      if (cell == nullptr) empty.push_back(name);
  };
  int status = RunMainForm({"", "", "Window"},
                           [&](TFormQorGameMain& form) { form.Scenes[scTitle] = &title; });
  SetExecutablePathOverride("");
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(looked);
  EXPECT_TRUE(empty.empty()) << "not installed: " << testing::PrintToString(empty);
  for (const auto& [name, cell] : ProgramWideCells())
    EXPECT_EQ(cell, nullptr) << name << " outlives the form";
}

TEST_F(LinksTest, ALinkThatIsNotInstalledRaisesAnErrorNamingIt) {
  ASSERT_EQ(FieldServices, nullptr);
  EXPECT_TRUE(
      RaisesError([&] { GetFieldServices(); }, "The field scene's services are not installed."));
  EXPECT_TRUE(RaisesError([&] { Linked(QorgParty, "QorgParty"); }, "QorgParty is not installed."));
  // The scenes ask the input poller through one helper.
  ASSERT_EQ(GameInput, nullptr);
  EXPECT_TRUE(RaisesMissingLink([] { ScenePressed(ibDecision); }, "GameInput"));
  EXPECT_TRUE(RaisesMissingLink([] { SceneRepeated(ibDown); }, "GameInput"));
}

} // namespace
