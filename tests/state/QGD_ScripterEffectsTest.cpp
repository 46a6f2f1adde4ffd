// One line of each command of the scene, placement, screen, picture, movement, audio and map
// families, run on the fixture game "commands", and the state it leaves.
#include "state/ScripterCommandFixture.h"

#include "state/QGD_Event.h"
#include "state/QGD_Picture.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Ship.h"
#include "state/QGD_Teleport.h"
#include "state/SceneServices.h"
#include "support/FakeBattleServices.h"

#include <functional>
#include <set>

namespace {

// Gives the table below short access to the two places it reads most: the events on the live map
// and the end of the log that the fixture's services keep.
class CommandEffectTest : public ScripterCommandTest {
protected:
  // Returns a reference into the live map, so a check made after the script sees what the script
  // left. The result of GetByID is dereferenced at once, so the id has to be one of the map's
  // events.
  static TQorgEventItem& Event(int32_t id) { return *QorgMap->Events->GetByID(id); }
  // Gives an empty string for an empty log, because back() needs at least one entry. The table
  // loop does not clear the log between rows, so a row can rely on the newest entries but not on
  // the log's length.
  std::string LastService() const { return Services.Log.empty() ? "" : Services.Log.back(); }
};

// One row of the table: the script lines, an optional preparation and an optional check. A nullptr
// leaves the step out, and such a row still shows that its lines execute and still counts as
// coverage.
struct TEffectCase {
  const char* Name;
  // The last line of the list is where the script must come to rest; the loop executes the lines
  // before it and expects the line index to stand there.
  TQorEventScriptList Lines;
  // Runs before the runner is created, so it can set variables, positions or the scene, but
  // nothing on the runner that the row will use.
  std::function<void()> Arrange;
  // Runs after the row's lines and before the scene goes back to the field, so a scene change can
  // still be seen here.
  std::function<void()> Check;
};

// The rows share one map, party and System and run in table order, and several build on an earlier
// one: the move and erase rows need the picture shown before them, the swap starts from the event
// position set just above it, and the memorized music is played by the next row. Moving or
// removing a row can therefore break later ones.
TEST_F(CommandEffectTest, EachCommandChangesWhatItNames) {
  // Lives as long as the whole table, because the row that ends the game in battle looks for its
  // fade request in this log and not in Services.
  TFakeBattleServices Battle;
  // A script line is written as code, indent, parameters and text. The lambdas capture by
  // reference and are called in the loop of this same test, while Battle and the fixture are
  // alive.
  const TEffectCase cases[] = {
      {"tint", Script({{11030, 0, {10, 20, 30, 40, 5, 0}}}), nullptr,
       [&] {
         EXPECT_EQ(QorgScreen->ToneTargetRed, 10);
         EXPECT_EQ(QorgScreen->ToneTargetSaturation, 40);
         // Durations are given in units of six frames: the fifth parameter 5 becomes 30. The
         // shake, the picture move, the character flash and the wait below convert in the same
         // way.
         EXPECT_EQ(QorgScreen->ToneFrames, 30);
         EXPECT_EQ(Runner->WaitCount, 0);
       }},
      {"flash repeating", Script({{11040, 0, {31, 0, 0, 20, 2, 1, 1}}}), nullptr,
       [&] {
         // The last parameter ends up in FlashMode: 1 here, 2 in the row that stops the flash.
         EXPECT_EQ(QorgScreen->FlashMode, 1);
         EXPECT_EQ(QorgScreen->FlashRed, 31);
         EXPECT_EQ(Runner->WaitCount, 0); // only a single flash waits
       }},
      {"flash stopped", Script({{11040, 0, {31, 0, 0, 20, 2, 1, 2}}}), nullptr,
       [&] { EXPECT_EQ(QorgScreen->FlashMode, 2); }},
      {"shake", Script({{11050, 0, {5, 4, 10, 1}}}), nullptr,
       [&] {
         EXPECT_EQ(QorgScreen->ShakeStrength, 5);
         EXPECT_EQ(QorgScreen->ShakeFrames, 60);
         // The last parameter is 1, so the script waits as long as the shake lasts: 10 * 6 = 60
         // frames. The tint row has 0 there and goes on at once.
         EXPECT_EQ(Runner->WaitCount, 60);
       }},
      {"camera locked", Script({{11060, 0, {0}}}), nullptr,
       [&] { EXPECT_EQ(QorgParty->CameraFollows, 0); }},
      {"weather", Script({{11070, 0, {2, 1}}}), nullptr,
       [&] {
         EXPECT_EQ(QorgScreen->Weather, wtSnow);
         EXPECT_EQ(QorgScreen->WeatherStrength, 1);
       }},
      {"show picture",
       Script({{11110, 0, {3, 0, 160, 120, 1, 100, 20, 1, 90, 80, 70, 60, 1, 8}, "Emblem"}}),
       nullptr,
       [&] {
         const TQorgPictureItem& p = *QorgPicture->GetByID(3);
         EXPECT_EQ(p.FileName, "Emblem");
         EXPECT_EQ(p.X, 160);
         EXPECT_EQ(p.FixedToMap, 1);
         // The seventh parameter, 20, serves the bottom as well, because the line ends after 14
         // parameters. The move row has 17, and its last one, 70, is a bottom value of its own.
         EXPECT_EQ(p.BottomTransparency, 20); // one transparency on a short line
         EXPECT_EQ(p.Effect, peRotation);
         // A width shows that the image was really loaded and not merely its name stored.
         EXPECT_EQ(p.UpperSheet.Width(), 64);
       }},
      {"move picture from variables",
       Script({{11120, 0, {3, 1, 31, 32, 0, 200, 50, 0, 100, 100, 100, 100, 0, 0, 10, 1, 70}}}),
       [&] {
         // The second parameter of the move line is 1, which makes 31 and 32 variable ids instead
         // of coordinates. The picture must head for (40, 30), not (31, 32).
         System->SetVariable(31, 40);
         System->SetVariable(32, 30);
       },
       [&] {
         const TQorgPictureItem& p = *QorgPicture->GetByID(3);
         EXPECT_EQ(p.TargetX, 40);
         EXPECT_EQ(p.TargetY, 30);
         EXPECT_EQ(p.TargetMagnification, 200);
         EXPECT_EQ(p.TargetBottomTransparency, 70);
         EXPECT_EQ(p.Frames, 60);
         EXPECT_EQ(Runner->WaitCount, 60);
       }},
      {"erase picture", Script({{11130, 0, {3}}}), nullptr,
       [&] { EXPECT_EQ(QorgPicture->GetByID(3)->FileName, ""); }},
      {"battle animation on this event", Script({{11210, 0, {1, 10005, 1, 0}}}), nullptr,
       [&] {
         // 10005 stands for the event that owns the script. The loop starts each script for event
         // 1, so the target resolves to 1.
         EXPECT_EQ(QorgScreen->AnimationID, 1);
         EXPECT_EQ(QorgScreen->AnimationTarget, 1); // the owner's id
         EXPECT_EQ(Runner->WaitCount, 6);           // two per frame, three frames
       }},
      {"party hidden", Script({{11310, 0, {0}}}), nullptr,
       [&] { EXPECT_EQ(QorgParty->Hidden, 1); }},
      {"character flash", Script({{11320, 0, {10001, 31, 2, 3, 20, 3, 0}}}), nullptr,
       [&] {
         // 10001 addresses the party's character, which is why the result is read from QorgParty.
         // Its sixth parameter 3 gives 3 * 6 = 18 frames.
         EXPECT_EQ(QorgParty->FlashRed, 31);
         EXPECT_EQ(QorgParty->FlashFrames, 18);
       }},
      {"move route", Script({{11330, 0, {1, 3, 0, 1, 1, 1}}}), nullptr,
       [&] {
         // The first four parameters are the event, the frequency and two flags; what follows is
         // the route itself. The two trailing 1s are two steps, hence a count of 2.
         EXPECT_EQ(Event(1).ForcedRouteActive, 1);
         EXPECT_EQ(Event(1).Frequency, 3);
         EXPECT_EQ(Event(1).ForcedRoute.GetCount(), 2);
         EXPECT_EQ(Event(1).ForcedRoute.Skippable, 1);
       }},
      {"wait for moves", Script({{11340, 0, {}}}), nullptr,
       [&] { EXPECT_EQ(Runner->WaitingForMoves, 1); }},
      {"halt moves", Script({{11350, 0, {}}}),
       [&] {
         // Both characters get a route first, so the zeros checked afterwards show that the
         // command stopped something. Without this the party's check could pass with no route ever
         // started.
         const uint8_t route[] = {1};
         Event(1).StartForcedRoute(route, 1, 3, true, false);
         QorgParty->StartForcedRoute(route, 1, 3, true, false);
       },
       [&] {
         EXPECT_EQ(Event(1).ForcedRouteActive, 0);
         EXPECT_EQ(QorgParty->ForcedRouteActive, 0);
       }},
      {"wait", Script({{11410, 0, {5}}}), nullptr, [&] { EXPECT_EQ(Runner->WaitCount, 30); }},
      {"play music", Script({{11510, 0, {0, 80, 90, 40}, "Town"}}), nullptr,
       [&] {
         // The parameters are fade-in, volume, tempo and balance, so the 80 is the volume and the
         // leading 0 the fade-in.
         EXPECT_EQ(System->Music[msCurrent].FileName, "Town");
         EXPECT_EQ(System->Music[msCurrent].Volume, 80);
         EXPECT_EQ(System->MusicStopped, 0);
       }},
      {"fade out music", Script({{11520, 0, {1000}}}), nullptr,
       [&] { EXPECT_EQ(System->MusicStopped, 1); }},
      {"memorize music", Script({{11510, 0, {500, 70, 100, 50}, "Battle"}, {11530, 0, {}}}),
       nullptr,
       [&] {
         // The first line makes Battle the current music and the second copies it. The copy has to
         // survive into the next row, which plays Town and then expects Battle back.
         EXPECT_EQ(System->Music[msMemorized].FileName, "Battle");
         EXPECT_EQ(System->Music[msMemorized].Volume, 70);
       }},
      {"play memorized music", Script({{11510, 0, {0, 100, 100, 50}, "Town"}, {11540, 0, {}}}),
       nullptr,
       [&] {
         EXPECT_EQ(System->Music[msCurrent].FileName, "Battle");
         // Battle was started with a fade-in of 500 in the row before, yet both the current and
         // the memorized entry hold 0 once it is played from memory.
         EXPECT_EQ(System->Music[msCurrent].FadeIn, 0);
         EXPECT_EQ(System->Music[msMemorized].FadeIn, 0);
       }},
      {"play sound", Script({{11550, 0, {100, 100, 50}, "Decision"}}), nullptr, nullptr},
      {"key input, no wait", Script({{11610, 0, {5, 0, 1, 1, 1}}}),
       [&] {
         // The variable starts at 7 so that the 0 found afterwards must have been written by the
         // command. With no wait requested, having no key held is an answer too.
         System->SetVariable(5, 7);
         System->SetSwitch(1, 1);
       },
       [&] {
         EXPECT_EQ(Var(5), 0); // nothing held
         EXPECT_EQ(SignPage(), 2);
         EXPECT_EQ(Runner->KeyDirections, 1);
       }},
      {"tileset", Script({{11710, 0, {1}}}), nullptr,
       [&] { EXPECT_EQ(QorgMap->ChipSetOverride, 1); }},
      {"panorama", Script({{11720, 0, {1, 0, 1, 2, 0, 0}, "Sky"}}), nullptr,
       [&] {
         // The parameters come in the order of these checks: loop X 1, loop Y 0, auto scroll X 1
         // and its speed 2. The two zeros that follow leave the other direction still.
         EXPECT_EQ(QorgMap->GetPanoramaName(), "Sky");
         EXPECT_TRUE(QorgMap->GetPanoramaLoopX());
         EXPECT_FALSE(QorgMap->GetPanoramaLoopY());
         EXPECT_TRUE(QorgMap->GetPanoramaAutoScrollX());
         EXPECT_EQ(QorgMap->GetPanoramaSpeedX(), 2);
         EXPECT_TRUE(QorgMap->IsPanoramaEnabled());
       }},
      {"encounter steps", Script({{11740, 0, {25}}}), nullptr,
       [&] { EXPECT_EQ(QorgMap->GetEncounterSteps(), 25); }},
      {"teleport destination", Script({{11810, 0, {0, 1, 4, 5, 1, 3}}}), nullptr,
       [&] {
         // A leading 0 adds a destination and a leading 1, as in the next row, removes it. The
         // rest are map, X, Y, the switch flag and the switch id; the entry is found by its map
         // id.
         const TQorgTeleportItem& d = *QorgTeleport->GetByID(1);
         EXPECT_EQ(d.DestX, 4);
         EXPECT_EQ(d.DestY, 5);
         EXPECT_EQ(d.SwitchOnArrival, 1);
         EXPECT_EQ(d.ArrivalSwitchId, 3);
       }},
      {"teleport destination removed", Script({{11810, 0, {1, 1}}}), nullptr,
       [&] { EXPECT_EQ(QorgTeleport->FindItem(1), nullptr); }},
      {"teleport allowed", Script({{11820, 0, {0}}}), nullptr,
       [&] { EXPECT_EQ(System->TeleportAllowed, 0); }},
      {"escape point", Script({{11830, 0, {1, 6, 7, 1, 2}}}), nullptr,
       [&] {
         // There is a single escape point, so the line has no add or remove parameter and begins
         // with the map id.
         const TQorgTeleportItem& e = *QorgTeleport->GetEscapePoint();
         EXPECT_EQ(e.DestMapId, 1);
         EXPECT_EQ(e.DestX, 6);
         EXPECT_EQ(e.DestY, 7);
         EXPECT_EQ(e.SwitchOnArrival, 1);
         EXPECT_EQ(e.ArrivalSwitchId, 2);
       }},
      {"escape allowed", Script({{11840, 0, {0}}}), nullptr,
       [&] { EXPECT_EQ(System->EscapeAllowed, 0); }},
      {"save allowed", Script({{11930, 0, {0}}}), nullptr,
       [&] { EXPECT_EQ(System->SaveAllowed, 0); }},
      {"menu allowed", Script({{11960, 0, {0}}}), nullptr,
       [&] { EXPECT_EQ(System->MenuAllowed, 0); }},
      {"save screen", Script({{11910, 0, {}}}), nullptr,
       [&] {
         // The command only asks for the scene and fills SaveFileSetup for it. The loop puts the
         // field scene back after this check, so the next row does not start in the save scene.
         EXPECT_EQ(System->Scene, scSaveFile);
         EXPECT_TRUE(SaveFileSetup.SaveMode);
         EXPECT_FALSE(SaveFileSetup.FromMenu);
       }},
      {"menu", Script({{11950, 0, {}}}), nullptr, [&] { EXPECT_EQ(System->Scene, scMenu); }},
      {"memorize location", Script({{10820, 0, {1, 2, 3}}}), nullptr,
       [&] {
         // The three parameters are the variables that receive map, X and Y, so the party stands
         // at (10, 8) on map 1 here.
         EXPECT_EQ(Var(1), 1);
         EXPECT_EQ(Var(2), 10);
         EXPECT_EQ(Var(3), 8);
       }},
      {"board the airship", Script({{10840, 0, {}}}),
       [&] { QorgAirship->SetPosition(1, QorgParty->X, QorgParty->Y); },
       [&] { EXPECT_EQ(QorgParty->VehicleKind, vhAirship); }},
      {"vehicle location", Script({{10850, 0, {1, 0, 1, 4, 4, 2}}}), nullptr,
       [&] {
         EXPECT_EQ(QorgShip->MapId, 1);
         EXPECT_EQ(QorgShip->X, 4);
         EXPECT_EQ(QorgShip->Y, 4);
         // Directions on the line count from 1 and are stored from 0: 2 becomes 1 here, and the 3
         // of the next row becomes 2.
         EXPECT_EQ(QorgShip->Direction, 1);
       }},
      {"event location", Script({{10860, 0, {1, 0, 12, 6, 3}}}), nullptr,
       [&] {
         EXPECT_EQ(Event(1).X, 12);
         EXPECT_EQ(Event(1).Y, 6);
         EXPECT_EQ(Event(1).Direction, 2);
       }},
      {"swap event locations", Script({{10870, 0, {1, 3}}}), nullptr,
       [&] {
         // The row before put event 1 on (12, 6). It must now stand where event 3 was, and event 3
         // on (12, 6).
         EXPECT_EQ(Event(1).X, 5);
         EXPECT_EQ(Event(1).Y, 10);
         EXPECT_EQ(Event(3).X, 12);
         EXPECT_EQ(Event(3).Y, 6);
       }},
      {"terrain id", Script({{10910, 0, {0, 3, 1, 7}}, {10910, 0, {0, 3, 5, 8}}}), nullptr,
       [&] {
         EXPECT_EQ(Var(7), 2); // brick
         EXPECT_EQ(Var(8), 1); // grass
       }},
      {"tile substitution", Script({{11750, 0, {0, 0, 12}}, {10910, 0, {0, 3, 5, 8}}}), nullptr,
       [&] {
         // Tile 0 of the lower layer is replaced by tile 12, read back as 5000 + 12. The terrain
         // line comes second so that it queries (3, 5) after the change; the same query gave 1 in
         // the row above.
         EXPECT_EQ(QorgMap->GetLowerTile(2, 5), 5012);
         EXPECT_EQ(Var(8), 2); // the grass reads as brick now
       }},
      {"event id", Script({{10920, 0, {0, 5, 10, 9}}}), nullptr,
       [&] { EXPECT_EQ(Var(9), 1); }}, // event 1, swapped onto the sign's tile
      {"name entry", Script({{10740, 0, {3, 1, 1}}}), nullptr,
       [&] {
         EXPECT_EQ(System->Scene, scName);
         EXPECT_EQ(NameEntrySetup.HeroId, 3);
         EXPECT_EQ(NameEntrySetup.StartPage, 1);
         EXPECT_TRUE(NameEntrySetup.ShowCurrentName);
       }},
      {"shop", Script({{10720, 0, {1, 2, 9, 9, 4, 1}}}), nullptr,
       [&] {
         EXPECT_EQ(System->Scene, scShop);
         EXPECT_EQ(ShopSetup.ShopKind, 1);
         EXPECT_EQ(ShopSetup.MessageStyle, 2);
         // Goods begin at the fifth parameter. The two 9s before them must not turn up in the
         // list.
         EXPECT_EQ(ShopSetup.Goods, std::vector<int32_t>({4, 1}));
         EXPECT_EQ(System->MessageActive, 1);
       }},
      {"inn", Script({{10730, 0, {0, 20}}}), nullptr,
       [&] {
         // The window stays open after this row; the Hide at the top of the loop clears it for the
         // next one.
         EXPECT_TRUE(Window.IsVisible());
         EXPECT_EQ(Window.Price, 20);
         EXPECT_EQ(Runner->WaitingForMessage, 1);
       }},
      {"battle", Script({{10710, 0, {0, 1, 2, 0, 0, 0, 0, 0, 2}}}), nullptr,
       [&] {
         EXPECT_EQ(LastService(), "battle 1");
         // The line carries no text, so the backdrop's name has to be looked up and cannot be
         // copied from the command.
         EXPECT_EQ(BattleSetup.BackdropName, "Cave");
       }},
      {"teleport", Script({{10810, 0, {1, 4, 5, 2}}}), nullptr,
       [&] {
         // The transfer is requested first and performed second, so the request is the last entry
         // but one.
         EXPECT_EQ(Services.Log.end()[-2], "transfer 1 4 5 2");
         EXPECT_EQ(LastService(), "perform");
       }},
      {"recall location", Script({{10830, 0, {1, 2, 3}}}),
       [&] {
         // The reverse of memorizing: variables 1, 2 and 3 are read as map, X and Y. The line
         // names no direction, and the request ends in 0.
         System->SetVariable(1, 1);
         System->SetVariable(2, 6);
         System->SetVariable(3, 7);
       },
       [&] { EXPECT_EQ(Services.Log.end()[-2], "transfer 1 6 7 0"); }},
      {"game over", Script({{12420, 0, {}}}), nullptr,
       [&] {
         EXPECT_EQ(System->Scene, scGameOver);
         EXPECT_EQ(System->Music[msCurrent].FileName, "InnTune");
         EXPECT_EQ(LastService(), "fade out 3");
       }},
      {"game over in battle", Script({{12420, 0, {}}}), [&] { System->Scene = scBattle; },
       [&] {
         EXPECT_EQ(System->Scene, scGameOver);
         EXPECT_EQ(Battle.Log.back(), "fade out 3");
       }},
      {"erase screen", Script({{11010, 0, {5}}}), nullptr,
       [&] { EXPECT_EQ(LastService(), "erase 5"); }},
      {"erase screen with the transfer's transition", Script({{11010, 0, {-1}}}), nullptr,
       [&] {
         // -1 selects the transition configured for transfers. The expected text is built from
         // System, so the row holds whatever that setting is.
         EXPECT_EQ(LastService(), "erase " + std::to_string(System->GetTransferEraseTransition()));
       }},
      {"show screen", Script({{11020, 0, {3}}}), nullptr,
       [&] { EXPECT_EQ(LastService(), "show 3"); }},
      {"show screen with the transfer's transition", Script({{11020, 0, {-1}}}), nullptr,
       [&] {
         EXPECT_EQ(LastService(), "show " + std::to_string(System->GetTransferShowTransition()));
       }},
  };
  std::set<int32_t> covered;
  for (const TEffectCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Window.Hide();
    // Comes before the runner exists, so the script starts in the prepared state.
    if (c.Arrange) c.Arrange();
    // The script belongs to the greeter, event 1.
    Runner = std::make_shared<TQorgScripter>();
    Runner->Start(1, c.Lines);
    // Taken before the lines run, so the position of this very frame can be compared afterwards.
    const TQorgScriptData* top = &Runner->GetTopFrame();
    // Stops short of the last line. ASSERT leaves the whole test at the first refusal, since later
    // rows build on the state of this one.
    for (int n = 0; n < c.Lines.GetCount() - 1; ++n) ASSERT_TRUE(Runner->ExecuteLine());
    // Catches a command that skips a line, repeats one or jumps away although it reported success.
    EXPECT_EQ(top->LineIndex, c.Lines.GetCount() - 1);
    if (c.Check) c.Check();
    for (int i = 0; i < c.Lines.GetCount(); ++i) covered.insert(c.Lines.GetLine(i)->Code);
    // Some rows leave the save, shop, name or game over scene behind, and the rows after them
    // expect to start on the field.
    System->Scene = scField;
  }
  // Every command of these families has its row; the flow-control codes 12010..12410 are the
  // interpreter's own; the movie and the return to the title play on the display and have tests
  // of their own.
  for (int32_t code = 10700; code < 12500; ++code) {
    // Codes that name no command, and entries without a handler, are passed over. A command with a
    // handler added to these families fails here until it gets a row.
    const TQorgCommandEntry* entry = FindCommand(code);
    if (entry != nullptr && entry->Handler != nullptr && (code < 12000 || code == 12420) &&
        code != 11560) {
      EXPECT_TRUE(covered.count(code)) << code;
    }
  }
}

} // namespace
