// The demo game played through by the headless runner, as a newcomer would play it: the town's
// people with their faces, choices and number input, the shop, the inn and the chest; the
// scribe's house with the name entry and the diary that saves; the menu, quitting, and going on
// from the save; the meadows, the Old Cave with its boat and its generated depths, and a fall
// into its chasm to game over and the title; the end, reached through the test-play debugger;
// a battle on the meadows won with attacks; the whole way from New Game through a save, quit
// and load, the golem's battle in the depths and back to the elder's end; the battle test's
// party; the pictures at still moments against goldens and the states against dumps.
#include "molven-data/Json.h"
#include "platform/PlatformFiles.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"
#include "support/Replay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// New Game is chosen once the title is shown; Lantern Town is on the screen 170 frames later,
// the party at (12, 7).
constexpr int NewGameFrame = 220;

class DemoReplayTest : public TReplayTest {
protected:
  void SetUp() override { CopyGameFolder(std::string(MOLVEN_BINARY_DIR) + "/demo/", Game); }

  // The keys played on the copy of the demo; each named shot is compared with the golden
  // picture of its name.
  TProgramResult Play(const TPlayScript& keys, const std::vector<std::string>& options = {},
                      const std::vector<std::string>& player = {"", "", "Window"}) {
    TProgramResult result = Replay(Game.Path(), keys, options, player);
    for (const auto& [name, frame] : keys.Shots)
      EXPECT_TRUE(MatchesGoldenShot(name + ".png", ShotPath(name))) << "frame " << frame;
    return result;
  }
  TJsonValue Dump(const std::string& save) { return DumpSave(Game.Path(), save); }
  // What a play-through changes: the party's members, gold and items, the heroes' names, levels
  // and HP, the switches and the variables.
  static std::string Progress(const TJsonValue& dump) {
    TJsonValue picked = TJsonValue::Object();
    const TJsonValue& party = *dump.Find("QorgPartyInfo");
    for (const char* field : {"MemberIds", "InventoryIds", "InventoryCounts", "Gold"})
      if (const TJsonValue* value = party.Find(field)) picked.Add(field, *value);
    TJsonValue heroes = TJsonValue::Array();
    for (const TJsonValue& hero : dump.Find("QorgPlayer")->Items) {
      TJsonValue h = TJsonValue::Object();
      for (const char* field : {"ID", "Name", "Level", "HP", "SP"})
        if (const TJsonValue* value = hero.Find(field)) h.Add(field, *value);
      heroes.Items.push_back(h);
    }
    picked.Add("Heroes", heroes);
    const TJsonValue& system = *dump.Find("QorgSystem");
    for (const char* field : {"Switches", "Variables"})
      if (const TJsonValue* value = system.Find(field)) picked.Add(field, *value);
    return WriteJson(picked);
  }

  // Ctrl pressed or let go: in test play it walks through whatever is in the way and keeps
  // encounters away.
  static void Control(TPlayScript& keys, const char* downOrUp) {
    keys.Lines += std::to_string(keys.Frame) + " CONTROL " + downOrUp + "\n";
    keys.Frame += 2;
  }
  // Slot 1 holds the golden progress, the same as the state at the save and after the load.
  void ExpectSlotSavedAndLoaded(const std::string& golden, const std::string& saved,
                                const std::string& loaded) {
    ASSERT_TRUE(FileExists(Game.Path() + "Save01.qsd"));
    const std::string slot = Progress(Dump(Game.Path() + "Save01.qsd"));
    EXPECT_TRUE(MatchesGoldenText(golden, slot));
    EXPECT_EQ(Progress(Dump(saved)), slot);
    EXPECT_EQ(Progress(Dump(loaded)), slot);
  }

  TTempFolder Game;
};

} // namespace

TEST_F(DemoReplayTest, TheTownsPeopleTheShopTheInnAndTheChest) {
  TPlayScript keys(NewGameFrame);
  keys.Tap("RETURN", 170);
  // The elder, below the road: his face, the question and the choice it leads to.
  keys.Walk("LEFT", 5);
  keys.Walk("DOWN", 1);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoElderFace");
  keys.Tap("RETURN", 40);
  keys.Shot("DemoElderChoice");
  keys.Tap("RETURN", 40);
  keys.Shot("DemoElderSmiles");
  keys.Tap("RETURN");
  // The seer: a number of two digits, 07, which is her lucky one (an Ether).
  keys.Walk("LEFT", 2);
  keys.Walk("UP", 1);
  keys.Tap("RETURN", 60);
  keys.Move("RIGHT");
  keys.Move("UP", 7);
  keys.Shot("DemoSeerNumber");
  keys.Tap("RETURN", 40);
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  // The merchant across the counter: one Potion.
  keys.Walk("RIGHT", 5);
  keys.Walk("UP", 2);
  keys.Tap("RETURN", 80);
  keys.Tap("RETURN", 40);
  keys.Tap("RETURN", 40);
  keys.Shot("DemoShopPicker");
  keys.Tap("RETURN", 40);
  keys.Tap("ESCAPE", 40);
  keys.Tap("ESCAPE", 80);
  keys.Tap("RETURN");
  // The inn across its counter: a night for 10 G, the inn's tune, and morning.
  keys.Walk("DOWN", 1);
  keys.Walk("RIGHT", 3);
  keys.Walk("DOWN", 3);
  keys.Walk("RIGHT", 2);
  keys.Walk("UP", 1);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoInnOffer");
  keys.Tap("RETURN", 720);
  keys.Shot("DemoInnRested");
  keys.Tap("RETURN");
  // The chest by the pond: two Potions and 50 G, and a needle.
  keys.Walk("DOWN", 1);
  keys.Walk("LEFT", 12);
  keys.Walk("UP", 3);
  keys.Walk("LEFT", 2);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoChestOpened");
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN", 40);
  const std::string state = Work.Path() + "state.qsd";
  TProgramResult result = Play(keys, {"--save", std::to_string(keys.Frame) + ":" + state});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // 100 G from the elder, 50 from the chest, less a Potion and a night: the seer's Ether, the
  // Potions, the elder met and the chest opened, the number 7, every hero rested but Ari, whom
  // the chest's needle pricked after the night.
  EXPECT_TRUE(MatchesGoldenText("DemoTownProgress.json", Progress(Dump(state))));
}

TEST_F(DemoReplayTest, TheWellsMapAndTheGuardWhoJoins) {
  TPlayScript keys(NewGameFrame);
  keys.Tap("RETURN", 170);
  // The well below the road: the screen darkens and shakes, and a picture of the map shows.
  keys.Walk("LEFT", 1);
  keys.Walk("DOWN", 1);
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN", 200);
  keys.Shot("DemoWellMap");
  keys.Tap("RETURN", 150);
  keys.Shot("DemoWellLeft");
  // The guard by the gate joins, steps aside and is gone; the menu shows four members.
  keys.Walk("RIGHT", 11);
  keys.Walk("UP", 1);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoGuardFace");
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN", 120);
  keys.Tap("ESCAPE", 40);
  keys.Shot("DemoMenuFourMembers");
  const std::string state = Work.Path() + "state.qsd";
  TProgramResult result = Play(keys, {"--save", std::to_string(keys.Frame) + ":" + state});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // Bram in the party, the well looked into once, the guard's switch on; the well's map adds
  // the Old Cave to the places to go.
  const TJsonValue dump = Dump(state);
  EXPECT_TRUE(MatchesGoldenText("DemoGuardProgress.json", Progress(dump)));
  const TJsonValue* teleports = dump.Find("QorgTeleport");
  ASSERT_NE(teleports, nullptr);
  EXPECT_NE(WriteJson(*teleports).find("\"DestMapId\": 3"), std::string::npos)
      << WriteJson(*teleports);
}

TEST_F(DemoReplayTest, TheMenusItemsSkillsEquipmentSaveAndStatus) {
  TPlayScript keys(NewGameFrame);
  keys.Tap("RETURN", 170);
  // The chest by the pond: Potions, and a needle in its lock that costs Ari 15 HP.
  keys.Walk("LEFT", 9);
  keys.Walk("DOWN", 1);
  keys.Walk("LEFT", 2);
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoChestNeedle");
  keys.Tap("RETURN");
  // Items: a Potion on Ari, 45 to 60 HP.
  keys.Tap("ESCAPE", 40);
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Shot("DemoMenuPotion");
  keys.Tap("ESCAPE");
  keys.Tap("ESCAPE");
  // Skills: Mira's Heal; equipment: Ari's; saved into slot 2.
  keys.Move("DOWN");
  keys.Tap("RETURN");
  keys.Move("DOWN");
  keys.Tap("RETURN");
  keys.Shot("DemoMenuSkills");
  keys.Tap("ESCAPE");
  keys.Move("DOWN");
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Shot("DemoMenuEquipment");
  keys.Tap("ESCAPE");
  keys.Move("DOWN");
  keys.Tap("RETURN");
  keys.Move("DOWN");
  keys.Tap("RETURN", 60);
  // The menu opens again on its first command: down to Status, Ari's.
  keys.Move("DOWN", 4);
  keys.Tap("RETURN");
  keys.Tap("RETURN");
  keys.Shot("DemoMenuStatus");
  keys.Tap("ESCAPE");
  keys.Tap("ESCAPE", 40);
  TProgramResult result = Play(keys);
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // Slot 2: Ari whole again and one Potion left.
  ASSERT_TRUE(FileExists(Game.Path() + "Save02.qsd"));
  EXPECT_TRUE(
      MatchesGoldenText("DemoMenuProgress.json", Progress(Dump(Game.Path() + "Save02.qsd"))));
}

TEST_F(DemoReplayTest, ANameTheDiarysSaveTheMenuQuitAndContinue) {
  TPlayScript keys(NewGameFrame);
  keys.Tap("RETURN", 170);
  // The chest by the pond, then up the lane into the wall with the house's door.
  keys.Walk("LEFT", 9);
  keys.Walk("DOWN", 1);
  keys.Walk("LEFT", 2);
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN");
  keys.Walk("RIGHT", 1);
  keys.Walk("UP", 6);
  keys.Wait(60);
  keys.Shot("DemoHouse");
  // The scribe writes a name: "Kai" from an empty one, then Done.
  keys.Walk("LEFT", 2);
  keys.Walk("UP", 4);
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN", 100);
  keys.Move("DOWN", 2);
  keys.Tap("RETURN", 10);
  keys.Move("UP", 2);
  keys.Move("RIGHT", 5);
  keys.Tap("RETURN", 10);
  keys.Move("DOWN");
  keys.Move("RIGHT", 3);
  keys.Tap("RETURN", 10);
  keys.Move("UP", 2);
  keys.Shot("DemoNameTyped");
  keys.Tap("RETURN", 80);
  keys.Shot("DemoNameWritten");
  keys.Tap("RETURN");
  // The diary on the table: written into slot 1.
  keys.Walk("DOWN", 1);
  keys.Walk("RIGHT", 5);
  keys.Walk("UP", 1);
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN", 80);
  keys.Shot("DemoDiarySlots");
  keys.Tap("RETURN", 80);
  const int savedAt = keys.Frame;
  // The menu: the party's order Mira, Kai, Sol; then Quit, and yes.
  keys.Tap("ESCAPE", 40);
  keys.Move("DOWN", 6);
  keys.Tap("RETURN");
  keys.Move("DOWN");
  keys.Tap("RETURN", 20);
  keys.Move("UP");
  keys.Tap("RETURN", 20);
  keys.Move("DOWN", 2);
  keys.Tap("RETURN", 20);
  keys.Tap("RETURN");
  keys.Shot("DemoMenuOrdered");
  keys.Move("DOWN", 2);
  keys.Tap("RETURN");
  keys.Tap("RETURN", 120);
  // Continue: the list opens on the diary's slot, which puts the party back in the house.
  keys.Move("DOWN");
  keys.Tap("RETURN", 60);
  keys.Shot("DemoLoadList");
  keys.Tap("RETURN", 120);
  const int loadedAt = keys.Frame;
  // Out of the house and through the gate to the meadows.
  keys.Walk("LEFT", 3);
  keys.Walk("DOWN", 3);
  keys.Wait(60);
  keys.Shot("DemoBackInTown");
  keys.Walk("DOWN", 4);
  keys.Walk("RIGHT", 20);
  keys.Wait(60);
  keys.Shot("DemoMeadows");
  const std::string saved = Work.Path() + "saved.qsd", loaded = Work.Path() + "loaded.qsd";
  TProgramResult result = Play(keys, {"--save", std::to_string(savedAt) + ":" + saved, "--save",
                                      std::to_string(loadedAt) + ":" + loaded});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // The slot holds Kai, the chest's Potions and gold and its switch; what the load gives back is
  // the same, without the order changed after the save.
  ExpectSlotSavedAndLoaded("DemoDiaryProgress.json", saved, loaded);
}

TEST_F(DemoReplayTest, TheMeadowsTheBoatTheDepthsAndAFallToGameOver) {
  // In test play Ctrl keeps encounters away (and walks through whatever is in the way), so the
  // walk to the cave meets no battle; it is let go for the steps that must be blocked.
  TPlayScript keys(80);
  keys.Tap("RETURN", 170);
  Control(keys, "down");
  keys.Walk("RIGHT", 11);
  keys.Wait(60);
  // The fisher by the lake sings the inn's tune and gives the meadows' music back.
  keys.Walk("RIGHT", 8);
  keys.Walk("UP", 3);
  Control(keys, "up");
  keys.Walk("UP", 1);
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoFisherSings");
  keys.Tap("RETURN", 200);
  keys.Tap("RETURN");
  // Along the road and up to the cave's mouth; through the cave to the water's edge.
  Control(keys, "down");
  keys.Walk("DOWN", 3);
  keys.Walk("RIGHT", 18);
  keys.Walk("UP", 8);
  keys.Wait(60);
  keys.Shot("DemoCave");
  keys.Walk("UP", 6);
  keys.Walk("LEFT", 1);
  Control(keys, "up");
  // Facing the boat: aboard, one tile over the water, and off onto the north bank.
  keys.Walk("UP", 1);
  keys.Tap("RETURN");
  keys.Walk("UP", 1);
  const int sailingAt = keys.Frame;
  keys.Shot("DemoBoat");
  keys.Tap("RETURN");
  // Down the stairs into the depths the generator lays out, and back up through its door.
  Control(keys, "down");
  keys.Walk("UP", 1);
  keys.Walk("LEFT", 1);
  keys.Walk("UP", 1);
  keys.Wait(60);
  keys.Shot("DemoDepths");
  Control(keys, "up");
  keys.Walk("UP", 2);
  keys.Tap("RETURN", 40);
  keys.Tap("RETURN", 80);
  // To the chasm beside the chest, and in.
  Control(keys, "down");
  keys.Walk("RIGHT", 1);
  keys.Walk("UP", 1);
  keys.Walk("RIGHT", 8);
  keys.Walk("DOWN", 1);
  Control(keys, "up");
  keys.Walk("DOWN", 1);
  keys.Walk("LEFT", 1);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoChasm");
  keys.Tap("RETURN", 150);
  keys.Shot("DemoFall");
  keys.Tap("RETURN", 200);
  keys.Shot("DemoGameOver");
  keys.Tap("RETURN", 150);
  keys.Shot("DemoTitleAgain");
  const std::string sailing = Work.Path() + "sailing.qsd";
  TProgramResult result =
      Play(keys, {"--save", std::to_string(sailingAt) + ":" + sailing}, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // On the water the party is in the boat (vehicle kind 1), and the boat is where the party is.
  const TJsonValue dump = Dump(sailing);
  const TJsonValue& party = *dump.Find("QorgParty");
  const TJsonValue& boat = *dump.Find("QorgBoat");
  EXPECT_EQ(party.Find("VehicleKind")->Num, 1);
  for (const char* field : {"MapId", "X", "Y"}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(boat.Find(field)->Num, party.Find(field)->Num);
  }
  EXPECT_EQ(party.Find("MapId")->Num, 3);
  EXPECT_EQ(party.Find("Y")->Num, 5) << "one tile over the water";
}

TEST_F(DemoReplayTest, TheDebuggersSwitchTakesTheElderToTheEndAndTheTitle) {
  // In test play F9 opens the debugger: the golem's switch (7) on, back to the town, and the
  // elder tells the end, tints the town and returns to the title.
  TPlayScript keys(80);
  keys.Tap("RETURN", 180);
  keys.Lines +=
      std::to_string(keys.Frame) + " F9 down\n" + std::to_string(keys.Frame + 4) + " F9 up\n";
  keys.Wait(40);
  keys.Tap("RETURN", 20);
  keys.Move("DOWN", 6);
  keys.Tap("RETURN", 20);
  keys.Shot("DemoDebuggerGolemSwitch");
  keys.Tap("ESCAPE", 20);
  keys.Tap("ESCAPE", 60);
  keys.Walk("LEFT", 5);
  keys.Walk("DOWN", 1);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoElderThanks");
  keys.Tap("RETURN", 200);
  keys.Shot("DemoTheEnd");
  keys.Tap("RETURN", 150);
  keys.Shot("DemoTitleAfterTheEnd");
  TProgramResult result = Play(keys, {}, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
}

TEST_F(DemoReplayTest, ABattleTestFieldsTheTestPartyAtItsLevelsWithItsEquipmentAndItems) {
  // The wolves of the tall grass against the system's test party, as the battle opens; then
  // Fight and Attack on the decision key every 20 frames until the wolves are beaten, which
  // ends the program.
  TPlayScript keys(60);
  keys.Wait(190);
  keys.Shot("DemoBattleTestOpens");
  const int openAt = keys.Frame;
  for (int tap = 0; tap < 200; ++tap) keys.Tap("RETURN", 20);
  const std::string state = Work.Path() + "battle.qsd";
  TProgramResult result = Play(keys, {"--stats", "--save", std::to_string(openAt) + ":" + state},
                               {"BattleTest", "", "Window", "3", "0", "0", "0"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  int frames = 0;
  ASSERT_EQ(std::sscanf(result.Out.c_str(), "frames %d", &frames), 1) << result.Out;
  EXPECT_LT(frames, keys.Frame) << "the battle's end ends the program";
  // All four heroes at the levels of their entries, whole, in the equipment the entries name
  // (the guard his axe and shield, the two casters no shield); 99 of each item usable in battle.
  const TJsonValue dump = Dump(state);
  TJsonValue picked = TJsonValue::Object();
  picked.Add("Scene", *dump.Find("QorgSystem")->Find("Scene"));
  const TJsonValue& party = *dump.Find("QorgPartyInfo");
  for (const char* field : {"MemberIds", "InventoryIds", "InventoryCounts"})
    picked.Add(field, *party.Find(field));
  TJsonValue heroes = TJsonValue::Array();
  for (const TJsonValue& hero : dump.Find("QorgPlayer")->Items) {
    TJsonValue h = TJsonValue::Object();
    for (const char* field : {"ID", "Level", "HP", "SP", "Equipment"})
      h.Add(field, *hero.Find(field));
    heroes.Items.push_back(h);
  }
  picked.Add("Heroes", heroes);
  EXPECT_TRUE(MatchesGoldenText("DemoBattleTestParty.json", WriteJson(picked)));
}

TEST_F(DemoReplayTest, FromNewGameThroughASaveALoadAndTheGolemToTheEnd) {
  // In test play, with Ctrl held on the long walks so that no encounter comes between.
  TPlayScript keys(80);
  // A save on each map and in the battle, for the music that plays there.
  std::vector<std::pair<std::string, int>> places;
  auto place = [&](const char* name) { places.emplace_back(name, keys.Frame); };
  keys.Tap("RETURN", 170);
  place("town");
  // The elder's errand taken, with his 100 G; into the scribe's house and its diary's slot 1.
  keys.Walk("LEFT", 5);
  keys.Walk("DOWN", 1);
  for (int line = 0; line < 4; ++line) keys.Tap("RETURN", 60);
  keys.Walk("LEFT", 4);
  keys.Walk("UP", 5);
  keys.Wait(80);
  place("house");
  keys.Walk("UP", 2);
  keys.Walk("RIGHT", 3);
  keys.Walk("UP", 1);
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN", 80);
  keys.Tap("RETURN", 80);
  const int savedAt = keys.Frame;
  // Quit from the menu's last command, and Continue from the diary's slot.
  keys.Tap("ESCAPE", 40);
  keys.Move("DOWN", 8);
  keys.Shot("DemoMenuQuit");
  keys.Tap("RETURN");
  keys.Tap("RETURN", 120);
  keys.Move("DOWN");
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN", 120);
  const int loadedAt = keys.Frame;
  // Out of the house, through the gate, across the meadows and into the Old Cave.
  keys.Walk("LEFT", 3);
  keys.Walk("DOWN", 3);
  keys.Wait(60);
  Control(keys, "down");
  keys.Walk("DOWN", 4);
  keys.Walk("RIGHT", 20);
  keys.Wait(60);
  place("meadows");
  keys.Walk("RIGHT", 26);
  keys.Walk("UP", 8);
  keys.Wait(60);
  place("cave");
  // The boat over the water, and the stairs down into the depths.
  keys.Walk("UP", 6);
  keys.Walk("LEFT", 1);
  Control(keys, "up");
  keys.Walk("UP", 1);
  keys.Tap("RETURN");
  keys.Walk("UP", 1);
  places.emplace_back("boat", keys.Frame - 6); // on the water, before the key that leaves it
  keys.Tap("RETURN");
  Control(keys, "down");
  keys.Walk("UP", 1);
  keys.Walk("LEFT", 1);
  keys.Walk("UP", 1);
  keys.Wait(60);
  place("depths");
  // Across the depths to the stone heart, facing it; touched, it wakes the golem, whose troop
  // speaks as its battle opens.
  keys.Walk("RIGHT", 20);
  keys.Walk("DOWN", 9);
  Control(keys, "up");
  keys.Walk("DOWN", 1);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoStoneHeart");
  keys.Tap("RETURN", 200);
  keys.Shot("DemoGolemRises");
  keys.Tap("RETURN", 200);
  keys.Shot("DemoGolemBattle");
  const int battleAt = keys.Frame;
  place("battle");
  // Fight, and Attack from each hero in turn until the golem falls; at half its life its second
  // page cracks it and leaves it weak.
  for (int tap = 0; tap < 135; ++tap) {
    if (tap == 74) keys.Shots["DemoGolemCracks"] = keys.Frame - 2;
    keys.Tap("RETURN", 20);
  }
  keys.Wait(100);
  keys.Shot("DemoGolemVictory");
  keys.Wait(60);
  for (int line = 0; line < 3; ++line) keys.Tap("RETURN", 80);
  // Back in the depths the heart's script goes on: the golem's dust, 200 G and the word for
  // the elder.
  keys.Wait(70);
  keys.Shot("DemoGolemDust");
  keys.Tap("RETURN", 80);
  keys.Tap("RETURN", 80);
  const int wonAt = keys.Frame;
  // Up through the depths' door, out of the cave, over the meadows to the town and its elder,
  // who tells the end and returns to the title.
  Control(keys, "down");
  keys.Walk("LEFT", 20);
  keys.Walk("UP", 9);
  Control(keys, "up");
  keys.Walk("UP", 2);
  keys.Tap("RETURN", 40);
  keys.Tap("RETURN", 80);
  Control(keys, "down");
  keys.Walk("DOWN", 10);
  keys.Walk("RIGHT", 2);
  keys.Walk("DOWN", 1);
  keys.Wait(60);
  keys.Walk("LEFT", 27);
  keys.Walk("DOWN", 7);
  keys.Wait(60);
  Control(keys, "up");
  keys.Walk("LEFT", 15);
  keys.Walk("DOWN", 1);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoJourneyElderThanks");
  keys.Tap("RETURN", 200);
  keys.Shot("DemoJourneyEnd");
  keys.Tap("RETURN", 150);
  keys.Shot("DemoJourneyTitle");
  const std::string saved = Work.Path() + "saved.qsd", loaded = Work.Path() + "loaded.qsd",
                    battle = Work.Path() + "battle.qsd", won = Work.Path() + "won.qsd";
  std::vector<std::string> options{"--save", std::to_string(savedAt) + ":" + saved,
                                   "--save", std::to_string(loadedAt) + ":" + loaded,
                                   "--save", std::to_string(battleAt) + ":" + battle,
                                   "--save", std::to_string(wonAt) + ":" + won};
  for (const auto& [name, frame] : places) {
    options.push_back("--save");
    options.push_back(std::to_string(frame) + ":" + Work.Path() + name + ".qsd");
  }
  TProgramResult result = Play(keys, options, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // The slot holds the errand's gold and switch; the load gives back the same.
  ExpectSlotSavedAndLoaded("DemoJourneySaved.json", saved, loaded);
  // In the battle scene, in the depths, the golem awake.
  const TJsonValue dump = Dump(battle);
  EXPECT_EQ(dump.Find("QorgSystem")->Find("Scene")->Text, "02");
  EXPECT_EQ(dump.Find("QorgParty")->Find("MapId")->Num, 6);
  EXPECT_TRUE(MatchesGoldenText("DemoGolemAwake.json", Progress(dump)));
  // The golem beaten: its 80 G and the heart's 200, 60 experience points each, the golem's
  // switches off again and the defeat's switch on, one battle won.
  const TJsonValue after = Dump(won);
  EXPECT_TRUE(MatchesGoldenText("DemoGolemDefeated.json", Progress(after)));
  const TJsonValue& party = *after.Find("QorgPartyInfo");
  EXPECT_EQ(party.Find("BattleCount")->Num, 1);
  EXPECT_EQ(party.Find("VictoryCount")->Num, 1);
  for (const TJsonValue& hero : after.Find("QorgPlayer")->Items) {
    SCOPED_TRACE(hero.Find("ID")->Num);
    EXPECT_EQ(hero.Find("Exp")->Num, hero.Find("ID")->Num <= 3 ? 60 : 0);
  }
  // Music on every map: the town's, the house its town's, the meadows', the boat's own, the
  // cave's and the depths its cave's, and the battle's.
  TJsonValue music = TJsonValue::Array();
  for (const auto& [name, frame] : places) {
    const TJsonValue dump = Dump(Work.Path() + name + ".qsd");
    const TJsonValue& playing = *dump.Find("QorgSystem")->Find("CurrentMusic");
    TJsonValue entry = TJsonValue::Object();
    entry.Add("Place", TJsonValue::String(name));
    entry.Add("MapId", *dump.Find("QorgParty")->Find("MapId"));
    for (const char* field : {"FileName", "Volume", "Tempo"})
      entry.Add(field, *playing.Find(field));
    music.Items.push_back(entry);
  }
  EXPECT_TRUE(MatchesGoldenText("DemoJourneyMusic.json", WriteJson(music)));
}

TEST_F(DemoReplayTest, MonstersOnTheMeadowsAreFoughtWithAttacksAndWon) {
  // Through the gate and up and down the meadows' road until the red slime and its bats come
  // (seed 1: on the first step of the eighth walk down).
  TPlayScript keys(NewGameFrame);
  keys.Tap("RETURN", 170);
  keys.Walk("RIGHT", 11);
  keys.Wait(60);
  keys.Walk("RIGHT", 8);
  for (int walk = 0; walk < 7; ++walk) {
    keys.Walk("DOWN", 2);
    keys.Walk("UP", 2);
  }
  keys.Walk("DOWN", 1);
  keys.Wait(40);
  keys.Shot("DemoMonstersAppear");
  keys.Wait(100);
  keys.Shot("DemoMeadowBattle");
  const int battleAt = keys.Frame;
  // The decision key every 20 frames: Fight, then for each hero whose gauge fills Attack on the
  // first monster standing, until the last bat falls; Ari's sword on the slime on the way.
  for (int tap = 0; tap < 141; ++tap) {
    if (tap == 21) keys.Shots["DemoMeadowStrike"] = keys.Frame + 2;
    keys.Tap("RETURN", 20);
  }
  // The victory's lines, each closed by the key: the experience and the gold.
  keys.Wait(100);
  keys.Shot("DemoMeadowVictory");
  keys.Wait(60);
  keys.Tap("RETURN", 80);
  keys.Shot("DemoMeadowExperience");
  keys.Tap("RETURN", 80);
  keys.Shot("DemoMeadowGold");
  keys.Tap("RETURN", 150);
  const std::string battle = Work.Path() + "battle.qsd", after = Work.Path() + "after.qsd";
  TProgramResult result = Play(keys, {"--save", std::to_string(battleAt) + ":" + battle, "--save",
                                      std::to_string(keys.Frame) + ":" + after});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // In the battle scene on the meadows; then back on them, one battle fought and won, with
  // the troop's 28 G and 23 experience points for each of the three.
  const TJsonValue dump = Dump(battle);
  EXPECT_EQ(dump.Find("QorgSystem")->Find("Scene")->Text, "02");
  EXPECT_EQ(dump.Find("QorgParty")->Find("MapId")->Num, 2);
  const TJsonValue won = Dump(after);
  TJsonValue picked = TJsonValue::Object();
  picked.Add("Scene", *won.Find("QorgSystem")->Find("Scene"));
  const TJsonValue& party = *won.Find("QorgPartyInfo");
  for (const char* field : {"BattleCount", "VictoryCount", "EscapeCount", "DefeatCount", "Gold"})
    picked.Add(field, *party.Find(field));
  TJsonValue heroes = TJsonValue::Array();
  for (const TJsonValue& hero : won.Find("QorgPlayer")->Items) {
    TJsonValue h = TJsonValue::Object();
    for (const char* field : {"ID", "Level", "Exp", "HP"}) h.Add(field, *hero.Find(field));
    heroes.Items.push_back(h);
  }
  picked.Add("Heroes", heroes);
  EXPECT_TRUE(MatchesGoldenText("DemoMeadowWon.json", WriteJson(picked)));
}
