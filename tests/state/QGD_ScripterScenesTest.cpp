// The commands that hand over to another scene and the case lines that branch on its outcome;
// teleports and the placement of the player, the vehicles and the events.
#include "state/ScripterCommandFixture.h"

#include "media/VistrelDraw.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Event.h"
#include "state/QGD_Ship.h"
#include "state/SceneServices.h"
#include "support/RaisesError.h"

namespace {

constexpr int32_t Marker = 10220; // sets variable P1 to P5

TLineSpec Mark(int32_t indent, int32_t variable) {
  return {Marker, indent, {0, variable, 0, 0, 0, 1}};
}

class SceneCommandTest : public ScripterCommandTest {
protected:
  static TQorgEventItem& Event(int32_t id) { return *QorgMap->Events->GetByID(id); }
  // The greeter (event 1), on a parallel page, carries the boat with the player aboard to the
  // yard; the mover (event 2) stands left of it, so that a step right updates the greeter.
  static TQorgEventItem& FerryingGreeterRightOfTheMover() {
    QorgParty->VehicleKind = vhBoat;
    TQorgEventItem& greeter = Event(1);
    greeter.Page->Trigger = 4; // parallel
    greeter.Runner.Start(1, Script({{10850, 0, {0, 0, 2, 6, 6}}}));
    Event(2).SetPosition(0, greeter.X - 1, greeter.Y);
    return greeter;
  }
  void TearDown() override {
    BattleSetup = TBattleSetup();
    ShopSetup = TShopSetup();
    ScripterCommandTest::TearDown();
  }
};

// The field services whose transfer really moves the player, to another map when asked.
class TMovingFieldServices : public TFakeFieldServices {
public:
  void RequestTransfer(int32_t mapId, int32_t x, int32_t y, int32_t direction) override {
    TFakeFieldServices::RequestTransfer(mapId, x, y, direction);
    Target = {mapId, x, y};
  }
  void PerformTransfer() override {
    TFakeFieldServices::PerformTransfer();
    QorgParty->SetPosition(Target[0], Target[1], Target[2]);
  }
  // What the battle scene writes back.
  void StartBattle() override {
    TFakeFieldServices::StartBattle();
    BattleSetup.BattleCondition = 2; // drawn from the terrain's chances
    BattleSetup.SetResult(Result);
  }
  std::array<int32_t, 3> Target{};
  int32_t Result = 0;
};

TEST_F(SceneCommandTest, BattleLineFormsFillTheSetUp) {
  struct Case {
    const char* Name;
    std::vector<int32_t> Params;
    std::string Text;
    std::string Backdrop;
    int32_t Condition, Formation, Terrain;
  };
  const Case cases[] = {
      {"six parameters, terrain backdrop", {0, 1, 2, 1, 0, 0}, "", "Grassland", 0, 7, 1},
      {"from the file", {0, 1, 1, 0, 0, 0, 3, 2, 0}, "Cave", "Cave", 3, 2, 0},
      {"the terrain under the player", {0, 1, 0, 0, 0, 0, 1}, "", "Grassland", 1, 7, 1},
      {"nine parameters, terrain 2", {0, 1, 2, 0, 0, 0, 0, 0, 2}, "", "Cave", 0, 7, 2},
  };
  TMovingFieldServices services;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    BattleSetup.Formation = 7; // only a backdrop from a file sets it
    services.Log.clear();
    Run(Script({{10710, 0, c.Params, c.Text}}));
    EXPECT_EQ(services.Log, std::vector<std::string>({"battle 1"}));
    EXPECT_EQ(BattleSetup.BackdropName, c.Backdrop);
    EXPECT_EQ(BattleSetup.BattleCondition, c.Condition); // never the terrain's
    EXPECT_EQ(BattleSetup.Formation, c.Formation);
    EXPECT_EQ(BattleSetup.TerrainId, c.Terrain);
    EXPECT_TRUE(BattleSetup.FromEvent);
  }
  // The system's backdrop stands in for the terrain's; the troop from a variable.
  System->BattleBackground = "Cave";
  System->SetVariable(4, 1);
  Run(Script({{10710, 0, {1, 4, 0, 2, 1, 1}}}));
  EXPECT_EQ(BattleSetup.BackdropName, "Cave");
  EXPECT_EQ(BattleSetup.TerrainId, 0);
  EXPECT_EQ(BattleSetup.TroopId, 1);
  EXPECT_TRUE(BattleSetup.CanEscape);
  EXPECT_TRUE(BattleSetup.CanLose);
  EXPECT_TRUE(BattleSetup.FirstStrike);
  // Eight parameters with a terrain backdrop read terrain 0, which does not exist.
  EXPECT_TRUE(RaisesError(
      [&] {
        Run(Script({{10710, 0, {0, 1, 2, 0, 0, 0, 0, 0}}}));
      },
      "Event script referenced terrain that does not exist."));
}

TEST_F(SceneCommandTest, BattleOutcomesBranch) {
  struct Case {
    int32_t Result;
    int32_t Escape;
    int32_t Variable; // the one case that ran
  };
  const Case cases[] = {{0, 2, 1}, {1, 2, 2}, {2, 2, 3}, {0, 1, 1}};
  TMovingFieldServices services;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "result " << c.Result << " escape " << c.Escape);
    System->Clear();
    services.Result = c.Result;
    Run(Script({{10710, 0, {0, 1, 2, c.Escape, 1, 0}},
                {20710, 0, {}},
                Mark(1, 1),
                {20711, 0, {}},
                Mark(1, 2),
                {20712, 0, {}},
                Mark(1, 3),
                {20713, 0, {}}}));
    for (int32_t v = 1; v <= 3; ++v) EXPECT_EQ(Var(v), v == c.Variable ? 1 : 0) << v;
  }
}

// In the field frame in which another scene has been called, a later runner's call of a scene
// waits for the field to come back: its line is not run, and the called scene stays.
TEST_F(SceneCommandTest, ASceneCalledWhileAnotherIsCalledWaitsForTheField) {
  const std::vector<TLineSpec> calls = {{10710, 0, {0, 1, 2, 0, 0, 0}},
                                        {10720, 0, {0, 0, 0, 0, 1}},
                                        {10730, 0, {0, 10}},
                                        {10740, 0, {1, 0, 0}},
                                        {11910, 0, {}},
                                        {11950, 0, {}}};
  for (const TLineSpec& call : calls) {
    SCOPED_TRACE(call.Code);
    System->Scene = scMenu;
    Runner = std::make_shared<TQorgScripter>();
    Runner->Start(0, Script({call}));
    EXPECT_FALSE(Runner->ExecuteLine());
    EXPECT_EQ(Runner->GetTopFrame().LineIndex, 0);
    EXPECT_EQ(System->Scene, scMenu);
  }
}

TEST_F(SceneCommandTest, AnEscapeEndsTheScriptOnlyWhenTheLineSaysSo) {
  TMovingFieldServices services;
  for (int32_t escape : {0, 1, 2}) {
    SCOPED_TRACE(escape);
    Runner = std::make_shared<TQorgScripter>();
    Runner->Start(0, Script({{10710, 0, {0, 1, 2, escape, 0, 0}}}));
    ASSERT_TRUE(Runner->ExecuteLine());
    EXPECT_EQ(Runner->EndOnEscape, escape == 1 ? 1 : 0);
    EXPECT_EQ(BattleSetup.CanEscape, escape > 0);
  }
}

TEST_F(SceneCommandTest, ShopOutcomesBranch) {
  for (int32_t result : {0, 1}) {
    SCOPED_TRACE(result);
    System->Clear();
    auto script = Script({{10720, 0, {0, 0, 0, 0}},
                          {20720, 0, {}},
                          Mark(1, 1),
                          {20721, 0, {}},
                          Mark(1, 2),
                          {20722, 0, {}}});
    Runner = std::make_shared<TQorgScripter>();
    Runner->Start(0, script);
    ASSERT_TRUE(Runner->ExecuteLine());
    EXPECT_EQ(System->Scene, scShop);
    EXPECT_TRUE(ShopSetup.Goods.empty());
    // The shop writes its outcome and hands back to the field.
    ShopSetup.SetResult(result);
    System->Scene = scField;
    for (int n = 0; n < 10 && Runner->IsRunning(); ++n) Runner->ExecuteLine();
    EXPECT_EQ(Var(1), result == 0 ? 1 : 0);
    EXPECT_EQ(Var(2), result == 1 ? 1 : 0);
  }
}

TEST_F(SceneCommandTest, InnPaysRestsAndBranches) {
  auto script = Script({{10730, 0, {0, 20}},
                        {20730, 0, {}},
                        Mark(1, 1),
                        {20731, 0, {}},
                        Mark(1, 2),
                        {20732, 0, {}}});
  struct Case {
    const char* Name;
    int32_t Gold;
    uint8_t Choice;
    int32_t GoldAfter, Stayed, Left;
  };
  const Case cases[] = {{"stay", 50, 0, 30, 1, 0}, {"leave", 50, 1, 50, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    System->Clear();
    Party->Gold = c.Gold;
    Runner = std::make_shared<TQorgScripter>();
    Runner->Start(0, script);
    ASSERT_TRUE(Runner->ExecuteLine());
    ASSERT_TRUE(Window.IsVisible());
    EXPECT_EQ(Window.Lines[0], std::string("\\$A bed is\x01") + "20G a night.");
    EXPECT_EQ(Window.Lines[1], "Rest well.");
    EXPECT_NE(Window.Lines[2].find("\\C[0]Stay"), std::string::npos);
    EXPECT_NE(Window.Lines[3].find("\\C[0]Leave"), std::string::npos);
    EXPECT_EQ(Window.CancelChoice, 2);
    // The window writes the choice and closes.
    ASSERT_TRUE(Window.ChoiceResult.has_value());
    Window.ChoiceResult->Write(c.Choice);
    Window.Hide();
    for (int n = 0; n < 10 && Runner->IsRunning(); ++n) Runner->ExecuteLine();
    EXPECT_EQ(Party->Gold, c.GoldAfter);
    EXPECT_EQ(Var(1), c.Stayed);
    EXPECT_EQ(Var(2), c.Left);
  }
  // Too little gold: the stay choice is greyed and the window keeps the price to refuse it.
  Party->Gold = 10;
  Run(script);
  EXPECT_NE(Window.Lines[2].find("\\C[3]Stay"), std::string::npos);
  EXPECT_TRUE(Window.PriceCheck);
  EXPECT_EQ(Window.Price, 20);
}

TEST_F(SceneCommandTest, TheInnsChoiceOfARunnerThatHasGoneIsDropped) {
  Party->Gold = 50;
  Runner = std::make_shared<TQorgScripter>();
  Runner->Start(0, Script({{10730, 0, {0, 20}}, {20730, 0, {}}, Mark(1, 1), {20732, 0, {}}}));
  ASSERT_TRUE(Runner->ExecuteLine());
  ASSERT_TRUE(Window.ChoiceResult.has_value());
  Runner.reset();
  EXPECT_TRUE(Window.ChoiceResult->Runner.expired());
  Window.ChoiceResult->Write(0);
  EXPECT_EQ(Party->Gold, 50);
}

TEST_F(SceneCommandTest, AFreeInnRestsAtOnceWithoutAWord) {
  Party->Gold = 5;
  Run(Script({{10730, 0, {0, 0}}, {20730, 0, {}}, Mark(1, 1), {20731, 0, {}}, Mark(1, 2)}));
  EXPECT_FALSE(Window.IsVisible());
  EXPECT_FALSE(Window.PriceCheck);
  EXPECT_EQ(Party->Gold, 5);
  EXPECT_EQ(Var(1), 1);
  EXPECT_EQ(Var(2), 0);
}

TEST_F(SceneCommandTest, ForegroundTeleportIsImmediateAndLeavesTheOldMapsEvents) {
  TMovingFieldServices services;
  TQorgScripter& runner = *QorgScripter;
  runner.Start(1, Script({{10810, 0, {1, 4, 5}}, {10810, 0, {2, 3, 3, 4}}}));
  ASSERT_TRUE(runner.ExecuteLine());
  EXPECT_EQ(services.Log, std::vector<std::string>({"transfer 1 4 5 0", "perform"}));
  EXPECT_EQ(runner.GetTopFrame().OwnerEventId, 1); // the same map
  ASSERT_TRUE(runner.ExecuteLine());
  EXPECT_EQ(services.Log.back(), "perform");
  EXPECT_EQ(QorgParty->MapId, 2);
  EXPECT_EQ(runner.GetTopFrame().OwnerEventId, 0);
}

TEST_F(SceneCommandTest, ParallelTeleportWaitsForTheEndOfTheFrame) {
  TMovingFieldServices services;
  TQorgRegularScripter runner;
  runner.Start(1, Script({{10810, 0, {2, 3, 3, 4}}}));
  ASSERT_TRUE(runner.ExecuteLine());
  EXPECT_EQ(services.Log, std::vector<std::string>({"transfer 2 3 3 4"}));
  EXPECT_EQ(QorgParty->MapId, 1);
  EXPECT_EQ(runner.GetTopFrame().OwnerEventId, 1);
  // A vehicle placement that carries the player away does not wait: the map event's own runner
  // moves the party at once, in the direction given, and the lines after it read the new map
  // and place. The event goes with its map; its script runs on without its owner, so a line
  // that names its own event does nothing instead of looking it up among the yard's (none).
  QorgParty->VehicleKind = vhBoat;
  TQorgEventItem& event = Event(1);
  event.Page->Trigger = 4; // parallel
  TQorgRegularScripter& own = event.Runner;
  own.Start(1, Script({{10850, 0, {0, 0, 2, 6, 6, 3}},
                       {10820, 0, {1, 2, 3}},
                       {10860, 0, {10005, 0, 3, 3}},
                       Mark(0, 4)}));
  event.Update();
  EXPECT_EQ(services.Log.size(), 1u) << "no transfer asked";
  EXPECT_EQ(QorgParty->MapId, 2);
  EXPECT_EQ(QorgParty->X, 6);
  EXPECT_EQ(QorgBoat->MapId, 2);
  EXPECT_EQ(QorgParty->Direction, 2);
  EXPECT_EQ(QorgParty->Facing, 2);
  EXPECT_EQ(std::vector<int32_t>({Var(1), Var(2), Var(3)}), std::vector<int32_t>({2, 6, 6}));
  EXPECT_EQ(Var(4), 1) << "the script ran to its end";
  EXPECT_EQ(own.GetTopFrame().OwnerEventId, 0);
  EXPECT_EQ(QorgMap->Events->GetCount(), 0);
  // A place from variables is the place alone: a facing held apart from the direction stays.
  QorgParty->Facing = 3;
  System->SetVariable(11, 1);
  System->SetVariable(12, 5);
  System->SetVariable(13, 7);
  runner.Start(0, Script({{10850, 0, {0, 1, 11, 12, 13}}}));
  ASSERT_TRUE(runner.ExecuteLine());
  EXPECT_EQ(services.Log.size(), 1u);
  EXPECT_EQ(QorgParty->MapId, 1);
  EXPECT_EQ(QorgParty->Y, 7);
  EXPECT_EQ(QorgParty->Direction, 2);
  EXPECT_EQ(QorgParty->Facing, 3);
}

TEST_F(SceneCommandTest, RecallAndPlacementFromVariablesStayOnTheMap) {
  TMovingFieldServices services;
  struct Case {
    const char* Name;
    int32_t Map, X, Y;
  };
  const Case outside[] = {{"left of the map", 1, -1, 3},
                          {"below the map", 1, 3, 15},
                          {"right of the map", 1, 20, 3},
                          {"another map, negative", 2, 3, -4}};
  for (const Case& c : outside) {
    SCOPED_TRACE(c.Name);
    System->SetVariable(11, c.Map);
    System->SetVariable(12, c.X);
    System->SetVariable(13, c.Y);
    const int32_t x = Event(1).X, boatX = QorgBoat->X;
    Run(Script({{10830, 0, {11, 12, 13}},
                {10860, 0, {1, 1, 12, 13}},
                {10850, 0, {0, 1, 11, 12, 13}},
                {10910, 0, {1, 12, 13, 14}},
                {10920, 0, {1, 12, 13, 15}}}));
    EXPECT_TRUE(services.Log.empty());
    EXPECT_EQ(Event(1).X, x);
    EXPECT_EQ(QorgBoat->X, boatX);
    EXPECT_EQ(Var(14), 0);
    EXPECT_EQ(Var(15), 0);
  }
  // No map to go to.
  System->SetVariable(11, 0);
  System->SetVariable(12, 3);
  System->SetVariable(13, 3);
  Run(Script({{10830, 0, {11, 12, 13}}}));
  EXPECT_TRUE(services.Log.empty());
  System->SetVariable(11, 1);
  System->SetVariable(12, 19);
  System->SetVariable(13, 14);
  Run(Script({{10830, 0, {11, 12, 13, 3}}, {10860, 0, {1, 1, 12, 13}}}));
  EXPECT_EQ(services.Log.front(), "transfer 1 19 14 3");
  EXPECT_EQ(Event(1).X, 19);
  EXPECT_EQ(Event(1).Y, 14);
}

TEST_F(SceneCommandTest, PlacingTheBoatThePlayerSailsMovesThePlayer) {
  QorgBoat->SetPosition(1, QorgParty->X, QorgParty->Y);
  QorgParty->VehicleKind = vhBoat;
  Run(Script({{10850, 0, {0, 0, 1, 2, 12, 4}}}));
  EXPECT_EQ(QorgParty->X, 2);
  EXPECT_EQ(QorgParty->Y, 12);
  EXPECT_EQ(QorgBoat->X, 2);
  EXPECT_EQ(QorgParty->Direction, 3);
  // An unknown vehicle does nothing.
  Run(Script({{10850, 0, {5, 0, 1, 7, 7, 4}}}));
  EXPECT_EQ(QorgParty->X, 2);
}

TEST_F(SceneCommandTest, CarryingThePlayerAboardToAnotherMapLeavesTheOldMapsEvents) {
  // A common event's runner holds a page of event 2; the foreground runs event 1's script.
  TQorgRegularScripter& common = QorgCommonEvent->GetItem(0)->Runner;
  common.Start(2, Script({{11410, 0, {10}}}));
  QorgBoat->SetPosition(1, QorgParty->X, QorgParty->Y);
  QorgParty->VehicleKind = vhBoat;
  TQorgScripter& runner = *QorgScripter;
  runner.Start(1, Script({{10850, 0, {0, 0, 1, 4, 4}}, {10850, 0, {0, 0, 2, 6, 6}}}));
  ASSERT_TRUE(runner.ExecuteLine());
  EXPECT_EQ(runner.GetTopFrame().OwnerEventId, 1) << "the same map";
  EXPECT_EQ(common.GetTopFrame().OwnerEventId, 2);
  ASSERT_TRUE(runner.ExecuteLine());
  EXPECT_EQ(QorgParty->MapId, 2);
  EXPECT_EQ(QorgBoat->MapId, 2);
  EXPECT_EQ(runner.GetTopFrame().OwnerEventId, 0);
  EXPECT_EQ(common.GetTopFrame().OwnerEventId, 0);
}

TEST_F(SceneCommandTest, AnEventWhoseStepUpdatesTheOneThatCarriesThePartyAwayOutlivesIt) {
  // The greeter's parallel script carries the boat with the player to the yard; the mover's
  // step against the greeter updates it, in the middle of the mover's own update.
  TQorgEventItem& greeter = FerryingGreeterRightOfTheMover();
  TQorgEventItem& mover = Event(2);
  const uint8_t stepRight[] = {1};
  mover.StartForcedRoute(stepRight, 1, 8, false, false);
  mover.Update();
  EXPECT_EQ(QorgParty->MapId, 2);
  EXPECT_EQ(QorgMap->Events->GetCount(), 0);
  // Both stay until the next change of map. The mover takes no step on the yard, though the
  // greeter stands on another layer: the map it tested went under the test.
  EXPECT_EQ(mover.X, greeter.X - 1);
  EXPECT_EQ(mover.StepProgress, 0);
}

TEST_F(SceneCommandTest, ThePartyWhoseStepUpdatesTheOneThatCarriesItAwayStandsWhereItIsPut) {
  // The party's forced route, two steps up that may be skipped, walks it into the greeter, whose
  // script carries it to (6, 6) of the yard in the middle of the first step: the party neither
  // takes that step on the yard nor goes on to the next; the route waits for the next frame.
  TQorgEventItem& greeter = FerryingGreeterRightOfTheMover();
  QorgParty->SetPosition(1, greeter.X, greeter.Y + 1);
  const uint8_t upTwice[] = {0, 0};
  QorgParty->StartForcedRoute(upTwice, 2, 8, false, true);
  QorgParty->UpdatedThisFrame = 0;
  QorgParty->Update();
  EXPECT_EQ(QorgParty->MapId, 2);
  EXPECT_EQ(QorgParty->X, 6);
  EXPECT_EQ(QorgParty->Y, 6);
  EXPECT_EQ(QorgParty->StepProgress, 0);
  EXPECT_EQ(QorgParty->ForcedRouteIndex, 0);
}

TEST_F(SceneCommandTest, ThePartyWhoseStepUpdatesTheOneThatPutsItElsewhereOnItsMapStandsThere) {
  // As above, but the greeter's script puts the party at (6, 6) of its own map and erases the
  // greeter, so that the tile the first step was tested on is free: the party takes neither that
  // step nor the next from where it was put; the route waits for the next frame.
  TQorgEventItem& greeter = FerryingGreeterRightOfTheMover();
  greeter.Runner.Start(1, Script({{10850, 0, {0, 0, 1, 6, 6}}, {12320, 0, {}}}));
  QorgParty->SetPosition(1, greeter.X, greeter.Y + 1);
  const uint8_t upTwice[] = {0, 0};
  QorgParty->StartForcedRoute(upTwice, 2, 8, false, true);
  QorgParty->UpdatedThisFrame = 0;
  QorgParty->Update();
  ASSERT_FALSE(greeter.Active);
  EXPECT_EQ(QorgParty->MapId, 1);
  EXPECT_EQ(QorgParty->X, 6);
  EXPECT_EQ(QorgParty->Y, 6);
  EXPECT_EQ(QorgParty->StepProgress, 0);
  EXPECT_EQ(QorgParty->ForcedRouteIndex, 0);
}

TEST_F(SceneCommandTest, AnEventWhoseOwnRouteStepUpdatesTheOneThatCarriesThePartyAwayOutlivesIt) {
  // As above, but the mover walks by its page's own route, which the page holds in the records
  // of the map that goes, and the greeter, on the mover's layer, blocks the step: a skippable
  // route would go on to its next step.
  TQorgEventItem& greeter = FerryingGreeterRightOfTheMover();
  TQorgEventItem& mover = Event(2);
  mover.Layer = greeter.Layer;
  const uint8_t rightThenUp[] = {1, 0};
  mover.Page->MoveKind = 6;
  mover.Page->MoveRoute.SetCommands(rightThenUp, 2);
  mover.Page->MoveRoute.Skippable = 1;
  mover.WaitCounter = mover.MoveWait;
  const int32_t x = mover.X, y = mover.Y;
  mover.Update();
  EXPECT_EQ(QorgParty->MapId, 2);
  EXPECT_EQ(QorgMap->Events->GetCount(), 0);
  // The route went with its page: the mover takes no step on the yard.
  EXPECT_EQ(mover.X, x);
  EXPECT_EQ(mover.Y, y);
  EXPECT_EQ(mover.StepProgress, 0);
  // The next change of map lets both go.
  QorgParty->SetPosition(1, 10, 8);
  EXPECT_EQ(QorgMap->Events->GetCount(), 3);
}

TEST_F(SceneCommandTest, SwappingAnEventWithItselfLeavesItInPlace) {
  const int32_t x = Event(1).X, y = Event(1).Y;
  Run(Script({{10870, 0, {1, 1}}}));
  EXPECT_EQ(Event(1).X, x);
  EXPECT_EQ(Event(1).Y, y);
  // The player is no event: placing "event 10001" is the event lookup message.
  EXPECT_THROW(Run(Script({{10860, 0, {10001, 0, 3, 3}}})), Exception);
}

TEST_F(SceneCommandTest, ReturnToTitleUnwindsTheWholeFrame) {
  Runner = std::make_shared<TQorgScripter>();
  Runner->Start(0, Script({{12510, 0, {}}, Mark(0, 1)}));
  EXPECT_THROW(Runner->ExecuteLine(), EVistrelDrawReset);
  EXPECT_EQ(Var(1), 0);
  EXPECT_EQ(Runner->GetTopFrame().LineIndex, 1);
}

} // namespace
