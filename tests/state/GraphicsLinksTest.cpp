/*
 * Checks the objects through which windows, lists and screen transitions read the running game.
 * The set-up installs the links behind the globals WindowHost, PartyView and TransitionState on
 * top of the base fixture's game, and the tear-down removes them again. The tests change a state
 * object such as QorgSystem or DBBattle and then ask the link for the value with no reinstall in
 * between, so a link that kept an old value would fail. Where an object or a link is absent, the
 * call has to raise an error that names it.
 */
#include "state/GraphicsLinks.h"

#include "data/DataBaseObj.h"
#include "data/QD_Battle.h"
#include "data/QD_Item.h"
#include "media/MultiInput.h"
#include "platform/VirtualKeys.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"
#include "support/GameStateFixture.h"
#include "support/NoEvents.h"
#include "support/RaisesError.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The fixture game: Tess (hero 1) starts alone; Rook is hero 2; the currency is "G".
class GraphicsLinksTest : public TGameStateTest {
protected:
  // The links go in after the base fixture's set-up and come out before its tear-down, so they
  // stand only while the game they read does.
  void SetUp() override {
    TGameStateTest::SetUp();
    InstallGraphicsLinks();
  }
  void TearDown() override {
    RemoveGraphicsLinks();
    TGameStateTest::TearDown();
  }
};

TEST_F(GraphicsLinksTest, TheWindowsReadTheLiveState) {
  TQorWindowHost& host = *WindowHost;
  // The addresses are compared: the host hands out the system's own graphic and not a second one.
  EXPECT_EQ(&host.SystemGraphic(), QorgSystem->SystemGraphic.get());
  QorgSystem->Scene = scBattle;
  EXPECT_EQ(host.SceneNumber(), scBattle);

  // Variables go both ways: a write through the host lands in QorgSystem, and a write there shows
  // in the host, negative values included.
  host.SetVariable(3, 44);
  EXPECT_EQ(QorgSystem->GetVariable(3), 44);
  QorgSystem->SetVariable(4, -5);
  EXPECT_EQ(host.GetVariable(4), -5);

  QorgPartyInfo->AddMember(2);
  QorgPartyInfo->AddGold(120);
  EXPECT_EQ(host.PartyMemberCount(), 2);
  // PartyMemberId takes a position counted from 0, so Rook, who joined after Tess, is at 1;
  // HeroName takes the hero id 2.
  EXPECT_EQ(host.PartyMemberId(1), 2);
  EXPECT_EQ(host.HeroName(2), "Rook");
  QorgPlayer->GetByID(2)->SetName("Rooky");
  EXPECT_EQ(host.HeroName(2), "Rooky");
  EXPECT_THROW(host.HeroName(9), Exception);
  EXPECT_EQ(host.PartyGold(), 120);
  EXPECT_EQ(host.CurrencyWord(), "G");

  QorgSystem->MessagePosition = 0;
  QorgSystem->MessageTransparent = 1;
  QorgSystem->MessageAutoPosition = 1;
  QorgSystem->FacePosition = 1;
  EXPECT_EQ(host.MessagePosition(), 0);
  EXPECT_EQ(host.MessageTransparent(), 1);
  EXPECT_TRUE(host.MessageAutoPosition());
  EXPECT_EQ(host.FacePosition(), 1);
  EXPECT_EQ(host.FaceSheet(), nullptr);
  EXPECT_FALSE(host.IsFaceShown());

  DBBattle->SmallWindows = 1;
  DBBattle->TranslucentWindows = 1;
  DBBattle->Layout = 1;
  EXPECT_TRUE(host.SmallBattleWindows());
  EXPECT_TRUE(host.TranslucentWindows());
  // TranslucentWindows stays 1 here, so the layout alone turns the answer to false.
  DBBattle->Layout = 0; // the gauges-only layout has none
  EXPECT_FALSE(host.TranslucentWindows());
  DBBattle->SmallWindows = 2; // only window size 1 is small
  EXPECT_FALSE(host.SmallBattleWindows());

  QorgParty->SetPosition(1, 10, 8);
  EXPECT_EQ(host.PlayerScreenY(), QorgParty->GetScreenY());
}

TEST_F(GraphicsLinksTest, ButtonsComeFromTheInputPoller) {
  TQorWindowHost& host = *WindowHost;
  // The links are installed without a poller; GameInput is looked up when buttons are asked for,
  // and the error names it.
  EXPECT_TRUE(RaisesMissingLink([&] { host.PressedButtons(); }, "GameInput"));
  TMultiInput input;
  GameInput = &input;
  TNoEvents events;
  // The key has to be queued and pumped before Update, which then reports it as both held and
  // newly pressed.
  Headless->QueueKey(VK_RETURN, true);
  Headless->PumpEvents(events);
  Headless->Advance(17);
  input.Update();
  EXPECT_TRUE(host.HeldButtons().Contains(ibDecision));
  EXPECT_TRUE(host.PressedButtons().Contains(ibDecision));
  EXPECT_EQ(host.RepeatedButtons(), input.Repeated());
  // The poller is a local variable, so the global pointer must be cleared before it goes out of
  // scope.
  GameInput = nullptr;
}

TEST_F(GraphicsLinksTest, TheListsReadTheInventoryTheHeroesAndTheDatabase) {
  TQorPartyView& view = *PartyView;
  QorgPartyInfo->AddItems(3, 2);
  QorgPartyInfo->AddItems(1, 5);
  ASSERT_EQ(view.InventoryCount(), 2);
  // Item 3 was added first, yet item 1 is listed first: the entries come in id order.
  EXPECT_EQ(view.InventoryEntry(0).ItemId, 1);
  EXPECT_EQ(view.InventoryEntry(0).Count, 5);
  EXPECT_EQ(view.InventoryEntry(1).ItemId, 3);
  EXPECT_EQ(view.ItemName(3), "Map Tonic");
  EXPECT_THROW(view.ItemName(99), Exception);

  // Medicine in the menu; the map-only tonic not in battle.
  QorgSystem->Scene = scMenu;
  EXPECT_TRUE(view.PartyCanUseItem(1));
  QorgSystem->Scene = scBattle;
  EXPECT_FALSE(view.PartyCanUseItem(3));
  EXPECT_TRUE(view.HeroCanUseItem(1, 1));

  TQorgPlayerItem& tess = *QorgPlayer->GetByID(1);
  tess.BuildItemList();
  ASSERT_EQ(view.HeroBattleItems(1).size(), 2u);
  // Item 3 is listed among the battle items although it cannot be used there; being listed and
  // being usable are separate questions.
  EXPECT_EQ(view.HeroBattleItems(1)[1].ItemId, 3);
  EXPECT_EQ(view.HeroBattleItems(1)[1].Count, 2);

  tess.HP = 7;
  const THeroStatusLine status = view.HeroStatus(1);
  EXPECT_EQ(status.Name, "Tess");
  EXPECT_EQ(status.Level, tess.GetLevel());
  EXPECT_EQ(status.HP, 7);
  EXPECT_EQ(status.MaxHP, tess.GetMaxHP());
  EXPECT_EQ(status.SP, tess.SP);
  EXPECT_EQ(status.HPColor, tess.GetHPColor());

  EXPECT_TRUE(view.HeroSkills(1).empty());
  EXPECT_EQ(view.BattleLayout(), DBBattle->Layout);
  ASSERT_EQ(view.BattleCommands().size(), 1u);
  EXPECT_EQ(view.BattleCommands()[0].Id, 1);
  EXPECT_EQ(view.Term(95), "G");
}

TEST_F(GraphicsLinksTest, TheZoomFollowsThePlayerCharacter) {
  QorgParty->SetPosition(1, 10, 8);
  QorgSystem->Scene = scField;
  EXPECT_EQ(TransitionState->CurrentSceneNumber(), scField);
  EXPECT_EQ(TransitionState->PlayerScreenX(), QorgParty->GetScreenX());
  EXPECT_EQ(TransitionState->PlayerScreenY(), QorgParty->GetScreenY());
  QorgSystem->Scene = scTitle;
  EXPECT_EQ(TransitionState->CurrentSceneNumber(), scTitle);
}

TEST_F(GraphicsLinksTest, RemovedLinksAndAMissingStateObjectAreNamed) {
  TQorgSystem* system = &*QorgSystem;
  QorgSystem = nullptr;
  EXPECT_TRUE(RaisesMissingLink([] { WindowHost->SceneNumber(); }, "QorgSystem"));
  EXPECT_TRUE(RaisesMissingLink([] { TransitionState->CurrentSceneNumber(); }, "QorgSystem"));
  // The system goes back first, so the errors below can come only from the removed links.
  QorgSystem = system;
  // TearDown calls this again, so removing links that are already gone must do no harm.
  RemoveGraphicsLinks();
  EXPECT_TRUE(RaisesMissingLink([] { WindowHost->SceneNumber(); }, "WindowHost"));
  EXPECT_TRUE(RaisesMissingLink([] { PartyView->InventoryCount(); }, "PartyView"));
  EXPECT_TRUE(RaisesMissingLink([] { TransitionState->PlayerScreenX(); }, "TransitionState"));
  // The message window takes its place on the screen from the host.
  EXPECT_TRUE(RaisesMissingLink([] { TQorMessageWindow window; }, "WindowHost"));
}

} // namespace
