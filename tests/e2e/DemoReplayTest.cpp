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
#include "support/SoundLikeness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace {

// New Game is chosen once the title is shown; Lantern Town is on the screen 170 frames later,
// the party at (12, 7).
constexpr int NewGameFrame = 220;

class DemoReplayTest : public TReplayTest {
protected:
  void SetUp() override { CopyGameFolder(DemoGameFolder(), Game); }

  // The keys played on the copy of the demo, with the saves asked for by SaveAt; each named shot
  // is compared with the golden picture of its name.
  TProgramResult Play(const TPlayScript& keys, std::vector<std::string> options = {},
                      const std::vector<std::string>& player = {"", "", "Window"}) {
    options.insert(options.end(), Saves.begin(), Saves.end());
    TProgramResult result = Replay(Game.Path(), keys, options, player);
    for (const auto& [name, frame] : keys.Shots)
      EXPECT_TRUE(MatchesGoldenShot(name + ".png", ShotPath(name))) << "frame " << frame;
    return result;
  }
  // The save the replay writes after the frame, named for the test; its path.
  std::string SaveAt(int frame, const std::string& name) {
    const std::string path = Work.Path() + name + ".qsd";
    Saves.insert(Saves.end(), {"--save", std::to_string(frame) + ":" + path});
    return path;
  }
  TJsonValue Dump(const std::string& save) { return DumpSave(Game.Path(), save); }
  // The fields of a record that it has, added to the picked object.
  static void AddFields(TJsonValue& picked, const TJsonValue& record,
                        std::initializer_list<const char*> fields) {
    for (const char* field : fields)
      if (const TJsonValue* value = record.Find(field)) picked.Add(field, *value);
  }
  // The fields of each hero of a dump, in id order.
  static TJsonValue HeroFields(const TJsonValue& dump, std::initializer_list<const char*> fields) {
    TJsonValue heroes = TJsonValue::Array();
    for (const TJsonValue& hero : At(dump, "QorgPlayer").Items) {
      TJsonValue picked = TJsonValue::Object();
      AddFields(picked, hero, fields);
      heroes.Items.push_back(picked);
    }
    return heroes;
  }
  // What a play-through changes: the party's members, gold and items, the heroes' names, levels
  // and HP, the switches and the variables.
  static std::string Progress(const TJsonValue& dump) {
    TJsonValue picked = TJsonValue::Object();
    AddFields(picked, At(dump, "QorgPartyInfo"),
              {"MemberIds", "InventoryIds", "InventoryCounts", "Gold"});
    picked.Add("Heroes", HeroFields(dump, {"ID", "Name", "Level", "HP", "SP"}));
    AddFields(picked, At(dump, "QorgSystem"), {"Switches", "Variables"});
    return WriteJson(picked);
  }
  // A save taken in the battle scene, on the map.
  static void ExpectInBattleOn(const TJsonValue& dump, int mapId) {
    EXPECT_EQ(At(dump, "QorgSystem.Scene").Text, "02");
    EXPECT_EQ(At(dump, "QorgParty.MapId").Num, mapId);
  }

  // The scripts below hold CONTROL down (keys.Down) where the party is to walk through whatever
  // is in the way and meet no encounters, as it does in test play, and let it go (keys.Up).

  // The keys at the frame choose New Game; the town is on the screen when they are done.
  static TPlayScript NewGame(int frame = NewGameFrame) {
    TPlayScript keys(frame);
    keys.Tap("RETURN", 170);
    return keys;
  }
  // The decision key again and again, each tap waiting its frames: lines closed, or in battle
  // Fight and Attack for each hero whose turn comes.
  static void TapDecision(TPlayScript& keys, int taps, int wait) {
    for (int tap = 0; tap < taps; ++tap) keys.Tap("RETURN", wait);
  }
  // On the meadows: two tiles down and back up again, the times given, to meet monsters.
  static void UpAndDownTheRoad(TPlayScript& keys, int times) {
    for (int walk = 0; walk < times; ++walk) {
      keys.Walk("DOWN", 2);
      keys.Walk("UP", 2);
    }
  }
  // From the start: below the elder, facing him.
  static void ToTheElder(TPlayScript& keys) { keys.Walk({{"LEFT", 5}, {"DOWN", 1}}); }
  // From the start through the town's gate onto the meadows.
  static void OntoTheMeadows(TPlayScript& keys) {
    keys.Walk("RIGHT", 11);
    keys.Wait(60);
  }
  // From the meadows' gate up to the fisher by the lake, below him.
  static void UpToTheFisher(TPlayScript& keys) { keys.Walk({{"RIGHT", 8}, {"UP", 3}}); }
  // From below the fisher back to the road, along it and up into the Old Cave, to the water's
  // edge.
  static void FromTheFisherIntoTheCave(TPlayScript& keys) {
    keys.Walk({{"DOWN", 3}, {"RIGHT", 18}, {"UP", 8}});
    keys.Wait(60);
  }
  // From the meadows' gate straight along the road and up into the Old Cave, to the water's edge.
  static void AlongTheRoadIntoTheCave(TPlayScript& keys) {
    keys.Walk({{"RIGHT", 26}, {"UP", 8}});
    keys.Wait(60);
  }
  // From the diary's table in the scribe's house, where a load of its slot puts the party: out
  // of the house, before its door in the town.
  static void OutOfTheHouse(TPlayScript& keys) {
    keys.Walk({{"LEFT", 3}, {"DOWN", 3}});
    keys.Wait(60);
  }
  // From before the house's door down the lane and through the gate onto the meadows.
  static void FromTheHouseOntoTheMeadows(TPlayScript& keys) {
    keys.Walk({{"DOWN", 4}, {"RIGHT", 20}});
    keys.Wait(60);
  }
  // From the start: the chest by the pond opened, its needle's line still showing.
  static void OpenThePondChest(TPlayScript& keys) {
    keys.Walk({{"LEFT", 9}, {"DOWN", 1}, {"LEFT", 2}});
    TapDecision(keys, 2, 60);
  }
  // In the menu on Quit: yes, and back on the title Continue, the save list open on its slot.
  static void QuitAndOpenTheLoadList(TPlayScript& keys) {
    keys.Tap("RETURN");
    keys.Tap("RETURN", 120);
    keys.Move("DOWN");
    keys.Tap("RETURN", 60);
  }
  // In the Old Cave below the water: up to the boat and aboard it, one tile over the water.
  static void SailTheCavesWater(TPlayScript& keys) {
    keys.Walk("UP", 6);
    keys.Walk("LEFT", 1);
    keys.Up("CONTROL");
    keys.Walk("UP", 1);
    keys.Tap("RETURN");
    keys.Walk("UP", 1);
  }
  // Off the boat onto the north bank and down the stairs into the depths the generator lays out.
  static void GoDownIntoTheDepths(TPlayScript& keys) {
    keys.Tap("RETURN");
    keys.Down("CONTROL");
    keys.Walk({{"UP", 1}, {"LEFT", 1}, {"UP", 1}});
    keys.Wait(60);
  }
  // Below the depths' door: up through it, back into the cave.
  static void ClimbOutOfTheDepths(TPlayScript& keys) {
    keys.Up("CONTROL");
    keys.Walk("UP", 2);
    keys.Tap("RETURN", 40);
    keys.Tap("RETURN", 80);
  }
  // Slot 1 holds the golden progress, the same as the state at the save and after the load.
  // Standing below the elder with the errand done: his thanks, the end and the title after it,
  // each shot under its golden's name.
  static void ThankedToTheTitle(TPlayScript& keys, const char* thanks, const char* end,
                                const char* title) {
    keys.Tap("RETURN", 60);
    keys.Shot(thanks);
    keys.Tap("RETURN", 200);
    keys.Shot(end);
    keys.Tap("RETURN", 150);
    keys.Shot(title);
  }
  void ExpectSlotSavedAndLoaded(const std::string& golden, const std::string& saved,
                                const std::string& loaded) {
    ASSERT_TRUE(FileExists(Game.Path() + "Save01.qsd"));
    const std::string slot = Progress(Dump(Game.Path() + "Save01.qsd"));
    EXPECT_TRUE(MatchesGoldenText(golden, slot));
    EXPECT_EQ(Progress(Dump(saved)), slot);
    EXPECT_EQ(Progress(Dump(loaded)), slot);
  }

  TTempFolder Game;
  std::vector<std::string> Saves;
};

} // namespace

TEST_F(DemoReplayTest, TheTownsPeopleTheShopTheInnAndTheChest) {
  TPlayScript keys = NewGame();
  // The elder, below the road: his face, the question and the choice it leads to.
  ToTheElder(keys);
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
  const std::string state = SaveAt(keys.Frame, "state");
  TProgramResult result = Play(keys);
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // 100 G from the elder, 50 from the chest, less a Potion and a night: the seer's Ether, the
  // Potions, the elder met and the chest opened, the number 7, every hero rested but Ari, whom
  // the chest's needle pricked after the night.
  EXPECT_TRUE(MatchesGoldenText("DemoTownProgress.json", Progress(Dump(state))));
}

TEST_F(DemoReplayTest, TheWellsMapAndTheGuardWhoJoins) {
  TPlayScript keys = NewGame();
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
  const std::string state = SaveAt(keys.Frame, "state");
  TProgramResult result = Play(keys);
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
  TPlayScript keys = NewGame();
  // The chest by the pond: Potions, and a needle in its lock that costs Ari 15 HP.
  OpenThePondChest(keys);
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
  TPlayScript keys = NewGame();
  // The chest by the pond, then up the lane into the wall with the house's door.
  OpenThePondChest(keys);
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
  // Back at the table the diary says it has saved.
  keys.Shot("DemoDiarySaved");
  const std::string saved = SaveAt(keys.Frame, "saved");
  keys.Tap("RETURN", 40);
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
  // Continue: the list opens on the diary's slot, which puts the party back in the house.
  QuitAndOpenTheLoadList(keys);
  keys.Shot("DemoLoadList");
  keys.Tap("RETURN", 120);
  const std::string loaded = SaveAt(keys.Frame, "loaded");
  // The game goes on where it was saved, with the diary's line; out of the house and through
  // the gate to the meadows.
  keys.Shot("DemoDiaryLoaded");
  keys.Tap("RETURN", 40);
  OutOfTheHouse(keys);
  keys.Shot("DemoBackInTown");
  FromTheHouseOntoTheMeadows(keys);
  keys.Shot("DemoMeadows");
  TProgramResult result = Play(keys);
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // The slot holds Kai, the chest's Potions and gold and its switch; what the load gives back is
  // the same, without the order changed after the save.
  ExpectSlotSavedAndLoaded("DemoDiaryProgress.json", saved, loaded);
}

TEST_F(DemoReplayTest, TheMeadowsTheBoatTheDepthsAndAFallToGameOver) {
  // In test play Ctrl keeps encounters away (and walks through whatever is in the way), so the
  // walk to the cave meets no battle; it is let go for the steps that must be blocked.
  TPlayScript keys = NewGame(80);
  keys.Down("CONTROL");
  OntoTheMeadows(keys);
  // The fisher by the lake sings the inn's tune and gives the meadows' music back.
  UpToTheFisher(keys);
  keys.Up("CONTROL");
  keys.Walk("UP", 1);
  keys.Tap("RETURN", 60);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoFisherSings");
  keys.Tap("RETURN", 200);
  keys.Tap("RETURN");
  // Along the road and up to the cave's mouth; through the cave to the water's edge.
  keys.Down("CONTROL");
  FromTheFisherIntoTheCave(keys);
  keys.Shot("DemoCave");
  // Aboard the boat, one tile over the water; off onto the north bank, down into the depths and
  // back up through their door.
  SailTheCavesWater(keys);
  const std::string sailing = SaveAt(keys.Frame, "sailing");
  keys.Shot("DemoBoat");
  GoDownIntoTheDepths(keys);
  keys.Shot("DemoDepths");
  ClimbOutOfTheDepths(keys);
  // To the chasm beside the chest, and in.
  keys.Down("CONTROL");
  keys.Walk("RIGHT", 1);
  keys.Walk("UP", 1);
  keys.Walk("RIGHT", 8);
  keys.Walk("DOWN", 1);
  keys.Up("CONTROL");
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
  TProgramResult result = Play(keys, {}, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // On the water the party is in the boat (vehicle kind 1), and the boat is where the party is.
  const TJsonValue dump = Dump(sailing);
  const TJsonValue& party = At(dump, "QorgParty");
  const TJsonValue& boat = At(dump, "QorgBoat");
  EXPECT_EQ(At(party, "VehicleKind").Num, 1);
  for (const char* field : {"MapId", "X", "Y"}) {
    SCOPED_TRACE(field);
    EXPECT_EQ(boat.Find(field)->Num, party.Find(field)->Num);
  }
  EXPECT_EQ(At(party, "MapId").Num, 3);
  EXPECT_EQ(At(party, "Y").Num, 5) << "one tile over the water";
}

TEST_F(DemoReplayTest, TheDebuggersSwitchTakesTheElderToTheEndAndTheTitle) {
  // In test play F9 opens the debugger: the golem's switch (7) on, back to the town, and the
  // elder tells the end, tints the town and returns to the title.
  TPlayScript keys(80);
  keys.Tap("RETURN", 180);
  keys.Press(keys.Frame, "F9", 4);
  keys.Wait(40);
  keys.Tap("RETURN", 20);
  keys.Move("DOWN", 6);
  keys.Tap("RETURN", 20);
  keys.Shot("DemoDebuggerGolemSwitch");
  keys.Tap("ESCAPE", 20);
  keys.Tap("ESCAPE", 60);
  ToTheElder(keys);
  ThankedToTheTitle(keys, "DemoElderThanks", "DemoTheEnd", "DemoTitleAfterTheEnd");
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
  const std::string state = SaveAt(keys.Frame, "battle");
  // Once Fight is chosen the time gauges fill behind the status rows, whose numbers show whole
  // over them.
  keys.Shots["DemoBattleTestStatusRows"] = keys.Frame + 16;
  TapDecision(keys, 200, 20);
  TProgramResult result = Play(keys, {"--stats"}, {"BattleTest", "", "Window", "3", "0", "0", "0"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  int frames = 0;
  ASSERT_EQ(std::sscanf(result.Out.c_str(), "frames %d", &frames), 1) << result.Out;
  EXPECT_LT(frames, keys.Frame) << "the battle's end ends the program";
  // All four heroes at the levels of their entries, whole, in the equipment the entries name
  // (the guard his axe and shield, the two casters no shield); 99 of each item usable in battle.
  const TJsonValue dump = Dump(state);
  TJsonValue picked = TJsonValue::Object();
  picked.Add("Scene", At(dump, "QorgSystem.Scene"));
  AddFields(picked, At(dump, "QorgPartyInfo"), {"MemberIds", "InventoryIds", "InventoryCounts"});
  picked.Add("Heroes", HeroFields(dump, {"ID", "Level", "HP", "SP", "Equipment"}));
  EXPECT_TRUE(MatchesGoldenText("DemoBattleTestParty.json", WriteJson(picked)));
}

TEST_F(DemoReplayTest, FromNewGameThroughASaveALoadAndTheGolemToTheEnd) {
  // In test play, with Ctrl held on the long walks so that no encounter comes between.
  TPlayScript keys = NewGame(80);
  // A save on each map and in the battle, for the music that plays there.
  std::vector<std::pair<std::string, std::string>> places; // name and save
  auto place = [&](const char* name, int frame) {
    places.emplace_back(name, SaveAt(frame, name));
    return places.back().second;
  };
  place("town", keys.Frame);
  // The elder's errand taken, with his 100 G; into the scribe's house and its diary's slot 1.
  ToTheElder(keys);
  TapDecision(keys, 4, 60);
  keys.Walk("LEFT", 4);
  keys.Walk("UP", 5);
  keys.Wait(80);
  place("house", keys.Frame);
  keys.Walk("UP", 2);
  keys.Walk("RIGHT", 3);
  keys.Walk("UP", 1);
  keys.Tap("RETURN", 60);
  TapDecision(keys, 2, 80);
  const std::string saved = SaveAt(keys.Frame, "saved");
  // The diary's line closed; quit from the menu's last command, and Continue from the diary's
  // slot, where the line shows again.
  keys.Tap("RETURN", 40);
  keys.Tap("ESCAPE", 40);
  keys.Move("DOWN", 8);
  keys.Shot("DemoMenuQuit");
  QuitAndOpenTheLoadList(keys);
  keys.Tap("RETURN", 120);
  const std::string loaded = SaveAt(keys.Frame, "loaded");
  keys.Wait(20);
  keys.Tap("RETURN", 40);
  // Out of the house, through the gate, across the meadows and into the Old Cave.
  OutOfTheHouse(keys);
  keys.Down("CONTROL");
  FromTheHouseOntoTheMeadows(keys);
  place("meadows", keys.Frame);
  AlongTheRoadIntoTheCave(keys);
  place("cave", keys.Frame);
  // The boat over the water, and the stairs down into the depths.
  SailTheCavesWater(keys);
  place("boat", keys.Frame - 6); // on the water, before the key that leaves it
  GoDownIntoTheDepths(keys);
  place("depths", keys.Frame);
  // Across the depths to the stone heart, facing it; touched, it wakes the golem, whose troop
  // speaks as its battle opens.
  keys.Walk("RIGHT", 20);
  keys.Walk("DOWN", 9);
  keys.Up("CONTROL");
  keys.Walk("DOWN", 1);
  keys.Tap("RETURN", 60);
  keys.Shot("DemoStoneHeart");
  keys.Tap("RETURN", 200);
  keys.Shot("DemoGolemRises");
  keys.Tap("RETURN", 200);
  keys.Shot("DemoGolemBattle");
  const std::string battle = place("battle", keys.Frame);
  // Fight, and Attack from each hero in turn until the golem falls; at half its life its second
  // page cracks it and leaves it weak. Once the troop's line is closed its red eyes show.
  keys.Shots["DemoGolemEyes"] = keys.Frame + 70;
  TapDecision(keys, 61, 20);
  keys.Shots["DemoGolemCracks"] = keys.Frame - 4;
  TapDecision(keys, 30, 20);
  keys.Wait(100);
  keys.Shot("DemoGolemVictory");
  keys.Wait(60);
  // Its lines: the victory, the experience, the gold, the level each of the three reaches and
  // the skill Mira learns.
  TapDecision(keys, 7, 80);
  // Back in the depths the heart's script goes on: the golem's dust, 200 G and the word for
  // the elder.
  keys.Wait(70);
  keys.Shot("DemoGolemDust");
  TapDecision(keys, 2, 80);
  const std::string won = SaveAt(keys.Frame, "won");
  // Up through the depths' door, out of the cave, over the meadows to the town and its elder,
  // who tells the end and returns to the title.
  keys.Down("CONTROL");
  keys.Walk("LEFT", 20);
  keys.Walk("UP", 9);
  ClimbOutOfTheDepths(keys);
  keys.Down("CONTROL");
  keys.Walk("DOWN", 10);
  keys.Walk("RIGHT", 2);
  keys.Walk("DOWN", 1);
  keys.Wait(60);
  keys.Walk("LEFT", 27);
  keys.Walk("DOWN", 7);
  keys.Wait(60);
  keys.Up("CONTROL");
  keys.Walk("LEFT", 15);
  keys.Walk("DOWN", 1);
  ThankedToTheTitle(keys, "DemoJourneyElderThanks", "DemoJourneyEnd", "DemoJourneyTitle");
  TProgramResult result = Play(keys, {}, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // The slot holds the errand's gold and switch; the load gives back the same.
  ExpectSlotSavedAndLoaded("DemoJourneySaved.json", saved, loaded);
  // In the battle scene, in the depths, the golem awake.
  const TJsonValue dump = Dump(battle);
  ExpectInBattleOn(dump, 6);
  EXPECT_TRUE(MatchesGoldenText("DemoGolemAwake.json", Progress(dump)));
  // The golem beaten: its 80 G and the heart's 200, 60 experience points each and level 2, the
  // golem's switches off again and the defeat's switch on, one battle won.
  const TJsonValue after = Dump(won);
  EXPECT_TRUE(MatchesGoldenText("DemoGolemDefeated.json", Progress(after)));
  const TJsonValue& party = At(after, "QorgPartyInfo");
  EXPECT_EQ(At(party, "BattleCount").Num, 1);
  EXPECT_EQ(At(party, "VictoryCount").Num, 1);
  for (const TJsonValue& hero : At(after, "QorgPlayer").Items) {
    SCOPED_TRACE(At(hero, "ID").Num);
    EXPECT_EQ(At(hero, "Exp").Num, At(hero, "ID").Num <= 3 ? 60 : 0);
  }
  // Music on every map: the town's, the house its town's, the meadows', the boat's own, the
  // cave's and the depths its cave's, and the battle's.
  TJsonValue music = TJsonValue::Array();
  for (const auto& [name, save] : places) {
    const TJsonValue dump = Dump(save);
    const TJsonValue& playing = At(dump, "QorgSystem.CurrentMusic");
    TJsonValue entry = TJsonValue::Object();
    entry.Add("Place", TJsonValue::String(name));
    entry.Add("MapId", At(dump, "QorgParty.MapId"));
    for (const char* field : {"FileName", "Volume", "Tempo"})
      entry.Add(field, *playing.Find(field));
    music.Items.push_back(entry);
  }
  EXPECT_TRUE(MatchesGoldenText("DemoJourneyMusic.json", WriteJson(music)));
}

TEST_F(DemoReplayTest, MonstersOnTheMeadowsAreFoughtWithAttacksAndWon) {
  // Through the gate and up and down the meadows' road until the red slime and its bats come
  // (seed 1: on the first step of the eighth walk down).
  TPlayScript keys = NewGame();
  OntoTheMeadows(keys);
  keys.Walk("RIGHT", 8);
  UpAndDownTheRoad(keys, 7);
  keys.Walk("DOWN", 1);
  keys.Wait(40);
  keys.Shot("DemoMonstersAppear");
  keys.Wait(100);
  keys.Shot("DemoMeadowBattle");
  const std::string battle = SaveAt(keys.Frame, "battle");
  // The decision key every 20 frames: Fight, then for each hero whose gauge fills Attack on the
  // first monster standing, until the last bat falls; Ari's sword on the slime on the way.
  TapDecision(keys, 21, 20);
  keys.Shots["DemoMeadowStrike"] = keys.Frame + 2;
  TapDecision(keys, 120, 20);
  // The victory's lines, each closed by the key: the experience and the gold.
  keys.Wait(100);
  keys.Shot("DemoMeadowVictory");
  keys.Wait(60);
  keys.Tap("RETURN", 80);
  keys.Shot("DemoMeadowExperience");
  keys.Tap("RETURN", 80);
  keys.Shot("DemoMeadowGold");
  keys.Tap("RETURN", 150);
  const std::string after = SaveAt(keys.Frame, "after");
  // Up and down the road again until the slime and its bats come back (on the eighteenth walk),
  // beaten the same way. The victory's lines each wait for the key: the experience and the gold,
  // then the level each of the three reaches, and the skill that Mira learns on the way.
  keys.Walk("DOWN", 3);
  UpAndDownTheRoad(keys, 8);
  keys.Walk("DOWN", 2);
  keys.Wait(140);
  TapDecision(keys, 166, 20);
  keys.Wait(160);
  TapDecision(keys, 3, 80);
  keys.Shot("DemoMeadowLevelUp");
  TapDecision(keys, 2, 80);
  keys.Shot("DemoMeadowSkillLearned");
  TapDecision(keys, 1, 80);
  keys.Tap("RETURN", 150);
  const std::string levelled = SaveAt(keys.Frame, "levelled");
  TProgramResult result = Play(keys);
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  // In the battle scene on the meadows; then back on them, one battle fought and won, with
  // the troop's 28 G and 23 experience points for each of the three.
  ExpectInBattleOn(Dump(battle), 2);
  const TJsonValue won = Dump(after);
  TJsonValue picked = TJsonValue::Object();
  picked.Add("Scene", At(won, "QorgSystem.Scene"));
  AddFields(picked, At(won, "QorgPartyInfo"),
            {"BattleCount", "VictoryCount", "EscapeCount", "DefeatCount", "Gold"});
  picked.Add("Heroes", HeroFields(won, {"ID", "Level", "Exp", "HP"}));
  EXPECT_TRUE(MatchesGoldenText("DemoMeadowWon.json", WriteJson(picked)));
  // Two battles' 46 points pass the 45 that level 2 asks: the three at level 2, and Mira with
  // Cure beside Heal.
  EXPECT_TRUE(MatchesGoldenText(
      "DemoMeadowLevelled.json",
      WriteJson(HeroFields(Dump(levelled), {"ID", "Level", "Exp", "HP", "SP", "Skills"}))));
}

TEST_F(DemoReplayTest, TheHealersWalkStaysBelowTheTreeLine) {
  // Under seed 3 the healer's random walk heads north from her place below the house; the
  // trunks under the town's top row of trees stop her two rows below the map's edge, where her
  // head still shows on the map and not in the dark above it.
  TPlayScript keys = NewGame();
  std::vector<std::string> saves;
  for (int frame = 800; frame <= 1400; frame += 200)
    saves.push_back(SaveAt(frame, "at" + std::to_string(frame)));
  keys.Frame = 1140;
  keys.Shot("DemoHealerBelowTheTrees");
  keys.Frame = 1400;
  TProgramResult result = Play(keys, {"--seed", "3"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  for (const std::string& save : saves) {
    SCOPED_TRACE(save);
    const TJsonValue dump = Dump(save);
    EXPECT_EQ(At(dump, "QorgParty.MapId").Num, 1);
    EXPECT_GE(At(EntryWithId(At(dump, "QorgMap.Events"), 8), "Y").Num, 2);
  }
}

TEST_F(DemoReplayTest, TheMeadowsTheCaveAndTheBoatEachPlayTheirOwnMusic) {
  // Thirteen seconds of the title's tune on the title screen, then New Game, through the gate to
  // the meadows, on to the Old Cave and aboard its boat (in test play, Ctrl held: no encounter
  // on the way).
  TPlayScript keys = NewGame(800);
  keys.Down("CONTROL");
  OntoTheMeadows(keys);
  const int meadows = keys.Frame;
  keys.Wait(60);
  AlongTheRoadIntoTheCave(keys);
  const int cave = keys.Frame;
  keys.Wait(60);
  SailTheCavesWater(keys);
  const int boat = keys.Frame;
  keys.Wait(60);
  const std::string wav = Work.Path() + "out.wav";
  TProgramResult result = Play(keys, {"--audio", wav}, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  // A quarter as fine, enough for tunes, and quick to search through seconds.
  const std::vector<double> full = LeftChannel(ReadWholeFile(wav));
  std::vector<double> left(full.size() / 4);
  for (size_t i = 0; i < left.size(); ++i)
    left[i] = full[4 * i] + full[4 * i + 1] + full[4 * i + 2] + full[4 * i + 3];
  constexpr size_t Rate = SoundRate / 4;
  const size_t length = 2 * Rate / 5;
  ASSERT_GT(left.size(), static_cast<size_t>(boat) * Rate / 60 + length);
  // Four tenths of a second of each place's music once the party is there: nowhere in the
  // title's tune, as the same tune at another volume or tempo would be, from its start on the
  // meadows and aboard the boat, or going on from there in the cave.
  for (const auto& [name, frame] :
       {std::pair{"meadows", meadows}, std::pair{"cave", cave}, std::pair{"boat", boat}}) {
    SCOPED_TRACE(name);
    const size_t at = static_cast<size_t>(frame) * Rate / 60;
    EXPECT_LT(BestLikeness(left, at, 0, 13 * Rate, length), 0.5);
  }
}

TEST_F(DemoReplayTest, TheChildsWalkStaysOffTheTownsTreeRows) {
  // The child's random walk in the south of the town, for ten seconds after New Game under four
  // seeds, seen every two thirds of a second (a stay in a row lasts longer): it never stands in
  // the top rows of crowns and trunks, nor in the bottom row under the crowns, where only its
  // head would show.
  for (const char* seed : {"1", "2", "3", "4"}) {
    SCOPED_TRACE(std::string("seed ") + seed);
    Saves.clear();
    TPlayScript keys = NewGame();
    std::vector<std::string> saves;
    for (int frame = keys.Frame; frame <= keys.Frame + 600; frame += 40)
      saves.push_back(SaveAt(frame, std::string("seed") + seed + "at" + std::to_string(frame)));
    keys.Wait(600);
    TProgramResult result = Play(keys, {"--seed", seed});
    ASSERT_EQ(result.Status, 0) << result.Err;
    for (const std::string& save : saves) {
      SCOPED_TRACE(save);
      const TJsonValue dump = Dump(save);
      const double y = EntryWithId(*dump.Find("QorgMap")->Find("Events"), 2).Find("Y")->Num;
      EXPECT_GE(y, 2);
      EXPECT_LE(y, 12);
    }
  }
}

TEST_F(DemoReplayTest, AnEncounterMetInTheBoatLeavesThePartyAboardWhereItWas) {
  // To the cave's water as the boat test goes, then sailing without Ctrl, back and forth along
  // the water, until the cave's encounter (with the seed the replays use, on the step to
  // (14, 5)).
  TPlayScript keys = NewGame(80);
  keys.Down("CONTROL");
  OntoTheMeadows(keys);
  UpToTheFisher(keys);
  FromTheFisherIntoTheCave(keys);
  SailTheCavesWater(keys);
  for (int i = 0; i < 26; ++i) keys.Walk(i / 10 % 2 == 0 ? "RIGHT" : "LEFT", 1);
  keys.Wait(60);
  const std::string battle = SaveAt(keys.Frame, "battle");
  // The decision key through the battle until it is won, then a step along the water and off
  // it onto the north bank.
  for (int i = 0; i < 60; ++i) keys.Tap("RETURN", 30);
  keys.Wait(200);
  const std::string after = SaveAt(keys.Frame - 1, "after");
  keys.Walk("LEFT", 1);
  const std::string sailed = SaveAt(keys.Frame - 1, "sailed");
  keys.Walk("UP", 1);
  keys.Tap("RETURN", 60);
  const std::string ashore = SaveAt(keys.Frame, "ashore");
  TProgramResult result = Play(keys, {}, {"TestPlay", "", "Window"});
  ASSERT_EQ(result.Status, 0) << result.Err;
  EXPECT_EQ(result.Err, "");
  struct TStage {
    const char* Name;
    const std::string& Save;
    const char* Scene;
    double Battles, VehicleKind, PartyX, PartyY, BoatX;
  };
  const TStage stages[] = {
      {"in the battle", battle, "02", 0, 1, 14, 5, 14},
      {"after it", after, "00", 1, 1, 14, 5, 14},
      {"sailing on", sailed, "00", 1, 1, 13, 5, 13},
      {"ashore", ashore, "00", 1, 0, 13, 4, 13},
  };
  for (const TStage& stage : stages) {
    SCOPED_TRACE(stage.Name);
    const TJsonValue dump = Dump(stage.Save);
    const TJsonValue& party = At(dump, "QorgParty");
    const TJsonValue& boat = At(dump, "QorgBoat");
    EXPECT_EQ(At(dump, "QorgSystem.Scene").Text, stage.Scene);
    EXPECT_EQ(At(dump, "QorgPartyInfo.BattleCount").Num, stage.Battles);
    EXPECT_EQ(At(party, "VehicleKind").Num, stage.VehicleKind);
    EXPECT_EQ(At(party, "MapId").Num, 3);
    EXPECT_EQ(At(party, "X").Num, stage.PartyX);
    EXPECT_EQ(At(party, "Y").Num, stage.PartyY);
    EXPECT_EQ(At(boat, "MapId").Num, 3);
    EXPECT_EQ(At(boat, "X").Num, stage.BoatX);
    EXPECT_EQ(At(boat, "Y").Num, 5) << "the boat stays on the water";
  }
}
