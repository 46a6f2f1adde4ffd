#include "state/QGD_Map.h"

#include "data/DataBaseObj.h"
#include "data/QD_ChipSet.h"
#include "data/QD_Ground.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/RuntimeData.h"
#include "media/VistrelPng.h"
#include "media/VistrelSheet.h"
#include "platform/SysUtils.h"
#include "state/QGD_Panorama.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Picture.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_Ship.h"
#include "state/QGD_System.h"
#include "support/GameStateFixture.h"
#include "support/HexBytes.h"
#include "support/RaisesError.h"
#include "support/TempFolder.h"

#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// An empty map file of the size, on tileset 1.
void ShapeMapFile(TQorMap& source, int width, int height) {
  source.Width = width;
  source.Height = height;
  source.ChipSetId = 1;
  source.LowerLayer.Resize(width, height);
  source.UpperLayer.Resize(width, height);
}

// The run-time map of the game state, on the empty map file (30 x 20, tileset 1) and tables the
// tests fill: a blank tileset 1, no terrains, no heroes, a blank system record and the party with
// no members; the vehicles on no map.
class MapTest : public TGameStateTest {
protected:
  void SetUp() override {
    TGameStateTest::SetUp();
    DBChipSet->Clear();
    Tileset = DBChipSet->GetOrCreate(1);
    DBGround->Clear();
    DBSystem->Clear();
    DBPlayer->Clear();
    QorgPlayer->Clear();
    QorgPartyInfo->Clear();
    QorgBoat->MapId = QorgShip->MapId = QorgAirship->MapId = 0;
    File().ChipSetId = 1;
    Resize(30, 20, 0);
    Map().ChipSetInUse = Tileset;
    Player().MapId = 1;
  }
  void Resize(int32_t w, int32_t h, uint8_t scrollType) {
    File().Width = w;
    File().Height = h;
    File().LowerLayer.Resize(w, h);
    File().UpperLayer.Resize(w, h);
    File().SetScrollType(scrollType);
  }
  // A live event of the map file's event id, without a page but not through.
  TQorgEventItem* AddEvent(int32_t id, int32_t x, int32_t y) {
    File().Events.GetOrCreate(id);
    TQorgEventItem* e = Map().Events->GetOrCreate(id);
    e->X = x;
    e->Y = y;
    e->Through = 0;
    return e;
  }

  TQorMap& File() { return *CurrentMap; }
  TQorgPanorama& Panorama() { return *QorgPanorama; }
  TQorgMap& Map() { return *QorgMap; }
  TQorgScreen& Screen() { return *QorgScreen; }
  TQorgParty& Player() { return *QorgParty; }
  TQorChipSetItem* Tileset = nullptr;
};

TEST_F(MapTest, CameraClampsAndLoops) {
  Map().SetCameraX(6000);
  EXPECT_EQ(Map().CameraX, 2560);
  Map().SetCameraX(-5);
  EXPECT_EQ(Map().CameraX, 0);
  Map().SetCameraY(9999);
  EXPECT_EQ(Map().CameraY, 1280);
  Resize(30, 20, 3);
  Map().SetCameraX(-256);
  EXPECT_EQ(Map().CameraX, 7424);
  Map().SetCameraX(7680);
  EXPECT_EQ(Map().CameraX, 0);
  Map().SetCameraY(-256);
  EXPECT_EQ(Map().CameraY, 19 * 256);
  // More than a whole map away, as a player near the corner of a looping map smaller than the
  // view puts it.
  Resize(5, 5, 3);
  Map().SetCameraX(2 * 256 - 2304);
  EXPECT_EQ(Map().CameraX, 3 * 256);
  Map().SetCameraY(-4 * 1280 - 1);
  EXPECT_EQ(Map().CameraY, 1279);
  // A map smaller than the view keeps it centred.
  Resize(10, 5, 0);
  for (int32_t x : {-300, 0, 5000}) {
    Map().SetCameraX(x);
    EXPECT_EQ(Map().CameraX, -1280);
    Map().SetCameraY(x);
    EXPECT_EQ(Map().CameraY, -1280);
  }
}

// A map may be 16,777,216 cells long, in one row or one column: beyond 8,388,607 tiles its span
// in 1/16 pixels leaves 32 bits, and the camera stops at the last tile edge it holds, looping
// or not, instead of wrapping round to a negative place.
TEST_F(MapTest, ACameraOnAMapLongerThanItsReachStopsAtItsLastTileEdge) {
  constexpr int32_t reach = 8388607 * 256;
  constexpr int32_t tiles = 9000000;
  struct TCase {
    const char* Name;
    uint8_t ScrollType;
    int64_t To; // in 1/16 pixels, along the long axis
    int32_t Expected;
  };
  const TCase cases[] = {
      {"far along", 0, int64_t{8500000} * 256, reach},
      {"at the far end", 0, int64_t{tiles} * 256, reach},
      {"within reach", 0, int64_t{reach} - 256, reach - 256},
      {"looping, back past the start", 3, -256, reach},
      {"looping, far along", 3, int64_t{8500000} * 256, reach},
      {"looping, round once to the start", 3, int64_t{tiles} * 256 + 512, 512},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The layers are not read here: the file's size alone is set.
    File().SetScrollType(c.ScrollType);
    File().Width = tiles;
    File().Height = 1;
    Map().SetCameraX(c.To);
    EXPECT_EQ(Map().CameraX, c.Expected) << "across";
    File().Width = 1;
    File().Height = tiles;
    Map().SetCameraY(c.To);
    EXPECT_EQ(Map().CameraY, c.Expected) << "down";
  }
}

TEST_F(MapTest, ScrollPassesTheAskedAmountOnlyWhenTheCameraMoved) {
  Panorama().LoopX = true;
  Panorama().ImageWidth = 100;
  Panorama().XOffset = 320;
  EXPECT_FALSE(Map().ScrollLeft(16));
  EXPECT_EQ(Screen().LayerX, 0);
  EXPECT_EQ(Panorama().XOffset, 320);
  Map().CameraX = 8;
  EXPECT_TRUE(Map().ScrollLeft(16));
  EXPECT_EQ(Map().CameraX, 0);
  EXPECT_EQ(Panorama().XOffset, 304);
  EXPECT_EQ(Screen().LayerX, 16);
  EXPECT_TRUE(Map().ScrollDown(40));
  EXPECT_EQ(Map().CameraY, 40);
  EXPECT_EQ(Screen().LayerY, 2560 - 40);
}

TEST_F(MapTest, TileSubstitution) {
  File().LowerLayer.SetTile(0, 0, 5003);
  File().LowerLayer.SetTile(1, 0, 5007);
  File().LowerLayer.SetTile(2, 0, 4003);
  File().UpperLayer.SetTile(0, 0, 10003);
  Map().SubstituteTile(0, 3, 7);
  EXPECT_EQ(Map().GetLowerTile(0, 0), 5007);
  EXPECT_EQ(Map().GetLowerTile(1, 0), 5007);
  Map().SubstituteTile(0, 7, 9);
  EXPECT_EQ(Map().GetLowerTile(0, 0), 5009);
  EXPECT_EQ(Map().GetLowerTile(1, 0), 5009);
  EXPECT_EQ(Map().GetLowerTile(2, 0), 4003);
  EXPECT_EQ(Map().GetUpperTile(0, 0), 10003);
  Map().SubstituteTile(1, 3, 4);
  Map().SubstituteTile(2, 4, 5);
  EXPECT_EQ(Map().GetUpperTile(0, 0), 10004);
  EXPECT_EQ(Map().GetLowerTile(-1, 0), -1);
  EXPECT_EQ(Map().GetUpperTile(0, 20), -1);
  Map().Clear();
  EXPECT_EQ(Map().GetLowerTile(0, 0), 5003);
}

TEST_F(MapTest, PassabilityOfUpperOverLower) {
  // Lower cells: tile 5000 (index 18) and autotiles of terrain index 6 (4000 + shape).
  File().UpperLayer.SetTile(0, 0, 10000);
  Tileset->UpperPassability[0] = 31;
  struct Case {
    int32_t lower;
    uint8_t lowerByte;
    bool open;
  } cases[] = {
      {5000, 15, true},   {5000, 0, false},   {4020, 0x20, true},  {4032, 0x20, false},
      {4045, 0x20, true}, {4046, 0x20, true}, {4044, 0x20, false},
  };
  for (const Case& c : cases) {
    File().LowerLayer.SetTile(0, 0, c.lower);
    Tileset->LowerPassability[static_cast<size_t>(TQorChipSetItem::TileIndexOf(c.lower))] =
        c.lowerByte;
    for (int side = 0; side <= 4; ++side)
      EXPECT_EQ(Map().IsPassable(0, 0, side, 0), c.open) << c.lower << " side " << side;
  }
  // An upper tile that is not "above" decides alone, side by side.
  File().UpperLayer.SetTile(0, 0, 10001);
  Tileset->UpperPassability[1] = PassDown | PassLeft;
  File().LowerLayer.SetTile(0, 0, 5000);
  Tileset->LowerPassability[18] = 0;
  EXPECT_TRUE(Map().IsPassable(0, 0, 0, 0));
  EXPECT_TRUE(Map().IsPassable(0, 0, 1, 0));
  EXPECT_FALSE(Map().IsPassable(0, 0, 2, 0));
  EXPECT_TRUE(Map().IsPassable(0, 0, 4, 0));
  Tileset->UpperPassability[1] = 0;
  EXPECT_FALSE(Map().IsPassable(0, 0, 4, 0));
}

TEST_F(MapTest, EventTilesCountUnlessThroughSpriteLayerOrExcluded) {
  TQorgEventItem* e = AddEvent(4, 3, 3);
  e->Layer = 0;
  e->SpriteIndex = 5;
  EXPECT_EQ(Map().GetEventTileAt(3, 3, 0), 10005);
  EXPECT_EQ(Map().GetEventTileAt(3, 3, 4), 0);
  e->Through = 1;
  EXPECT_EQ(Map().GetEventTileAt(3, 3, 0), 0);
  e->Through = 0;
  e->Layer = 1;
  EXPECT_EQ(Map().GetEventTileAt(3, 3, 0), 0);
  e->Layer = 0;
  e->SpriteName = "Chest";
  EXPECT_EQ(Map().GetEventTileAt(3, 3, 0), 0);
  e->SpriteName.clear();
  e->Active = 0;
  EXPECT_EQ(Map().GetEventTileAt(3, 3, 0), 10005);
  EXPECT_EQ(Map().GetEventIdAt(3, 3), 4);
  EXPECT_EQ(Map().GetEventIdAt(3, 4), 0);

  // Its closed tile blocks others, never the event itself.
  Tileset->UpperPassability[0] = 31;
  Tileset->LowerPassability[0] = 15;
  Tileset->UpperPassability[5] = 0;
  EXPECT_FALSE(Map().IsPassable(3, 3, 4, 0));
  EXPECT_TRUE(Map().IsPassable(3, 3, 4, 4));
}

TEST_F(MapTest, CharactersInTheirFixedOrder) {
  TQorgShip &boat = *QorgBoat, &ship = *QorgShip, &airship = *QorgAirship;
  boat.MapId = airship.MapId = 1;
  ship.MapId = 2;
  for (int id : {1, 2, 5}) AddEvent(id, 0, 0);
  ASSERT_EQ(Map().GetCharacterCount(), 6);
  EXPECT_EQ(Map().GetCharacter(2)->ID, 5);
  EXPECT_EQ(Map().GetCharacter(3), &Player());
  EXPECT_EQ(Map().GetCharacter(4), &boat);
  EXPECT_EQ(Map().GetCharacter(5), &airship);
  EXPECT_EQ(Map().GetCharacter(6), nullptr);
}

TEST_F(MapTest, TheCharactersOnATileFollowEveryWayTheyChangeIt) {
  // Forty events on a small map, so that tiles are shared, and the player and the boat.
  TQorgShip& boat = *QorgBoat;
  boat.MapId = 1;
  Resize(6, 5, 0);
  Tileset->UpperPassability[0] = 31;
  Tileset->LowerPassability[0] = 15;
  RandSeed(7);
  for (int id = 1; id <= 40; ++id) {
    TQorgEventItem* e = AddEvent(id, R(6), R(5));
    e->Layer = static_cast<TCharacterLayer>(R(3));
    e->SpriteIndex = R(3);
  }
  // What a walk through the whole order finds.
  const auto check = [&](const std::string& step) {
    SCOPED_TRACE(step);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        std::vector<TQorgCharacter*> expected, found;
        int32_t lastId = 0, tile = 0;
        for (int i = 0; i < Map().GetCharacterCount(); ++i) {
          TQorgCharacter* c = Map().GetCharacter(i);
          if (c->X != x || c->Y != y) continue;
          expected.push_back(c);
          if (i >= Map().Events->GetCount()) continue;
          lastId = c->ID;
          if (!c->Through && c->Layer == 0 && c->SpriteName.empty() && c->ID != 3)
            tile = c->SpriteIndex + 10000;
        }
        for (int i = 0; TQorgCharacter* c = Map().GetCharacterAt(x, y, i); ++i) found.push_back(c);
        ASSERT_EQ(found, expected) << x << "," << y;
        // A look-up from any place in the order finds the first one there or later.
        for (int from = 0; from <= Map().GetCharacterCount(); ++from) {
          int first = from;
          while (first < Map().GetCharacterCount() &&
                 (Map().GetCharacter(first)->X != x || Map().GetCharacter(first)->Y != y))
            ++first;
          int index = from;
          TQorgCharacter* c = Map().GetCharacterAt(x, y, index);
          ASSERT_EQ(c, Map().GetCharacter(first)) << x << "," << y << " from " << from;
          if (c != nullptr) {
            ASSERT_EQ(index, first) << x << "," << y << " from " << from;
          }
        }
        ASSERT_EQ(Map().GetEventIdAt(x, y), lastId) << x << "," << y;
        ASSERT_EQ(Map().GetEventTileAt(x, y, 3), tile) << x << "," << y;
      }
  };
  check("placed");
  for (int round = 0; round < 30; ++round) {
    TQorgEventItem* e = Map().Events->GetItem(R(Map().Events->GetCount()));
    switch (round % 6) {
    case 0:
      e->X = R(6);
      break;
    case 1:
      e->SetPosition(1, R(6), R(5));
      break;
    case 2:
      e->Move(static_cast<TDirection>(R(8)));
      e->StepProgress = 0;
      break;
    case 3:
      e->Jump(R(6), R(5));
      e->StepProgress = 0;
      break;
    case 4:
      Player().SetPosition(1, R(6), R(5));
      boat.Y = R(5);
      break;
    default:
      // The list itself changes: an event in the middle goes, another comes at the end.
      Map().Events->Delete(e->ID);
      AddEvent(Map().Events->GetCount() + 1, R(6), R(5));
      break;
    }
    check("round " + std::to_string(round));
  }
  // Read back from a save: the events stand where they were saved.
  TMemoryStream saved;
  Map().Events->SaveToStream(saved);
  for (int i = 0; i < Map().Events->GetCount(); ++i) Map().Events->GetItem(i)->X = 0;
  saved.SetPosition(0);
  Map().Events->TCatalog::LoadFromStream(saved);
  check("loaded");
}

TEST_F(MapTest, CharactersWalkByTheTileset) {
  Tileset->UpperPassability[0] = 31;
  Tileset->LowerPassability[0] = 15;
  Tileset->LowerPassability[18] = 0;
  File().LowerLayer.SetTile(4, 2, 5000);
  TQorgParty& hero = Player();
  hero.X = 3;
  hero.Y = 2;
  hero.Move(1);
  EXPECT_EQ(hero.X, 3);
  hero.Move(2);
  EXPECT_EQ(hero.Y, 3);
  // A below-hero tile event is no obstacle to the hero but its tile is.
  hero.SetPosition(1, 3, 2);
  TQorgEventItem* e = AddEvent(1, 3, 1);
  e->Layer = 0;
  e->SpriteIndex = 7;
  Tileset->UpperPassability[7] = 15;
  hero.Move(0);
  EXPECT_EQ(hero.Y, 1);
}

TEST_F(MapTest, TheBushDepthIsTheTerrainsAndNeedsTheTerrainTable) {
  DBGround->GetOrCreate(2)->BushDepth = 2;
  EXPECT_EQ(Map().GetBushDepth(2), 2);
  EXPECT_EQ(Map().GetBushDepth(9), 0); // a terrain the table lacks
  TQorGround* grounds = &*DBGround;
  DBGround = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { Map().GetBushDepth(2); }, "DBGround"));
  DBGround = grounds;
}

TEST_F(MapTest, SaveChunksAndTableSize) {
  Map().CameraX = 512;
  Map().SubstituteTile(0, 1, 2);
  Map().OverridePanoramaName = "Sky";
  Map().ChipSetOverride = 1;
  AddEvent(3, 1, 1);
  TMemoryStream s;
  Map().SaveToStream(s);
  TQorgMap copy;
  s.SetPosition(0);
  // The map file changed since: its events are not read back.
  Player().SavedMapCounter = File().EditCounter + 1;
  copy.LoadFromStream(s);
  EXPECT_EQ(copy.CameraX, 512);
  EXPECT_EQ(copy.LowerSubstitution[1], 2);
  EXPECT_EQ(copy.OverridePanoramaName, "Sky");
  EXPECT_EQ(copy.Events->GetCount(), 0);
  EXPECT_EQ(copy.ChipSetInUse, Tileset);
  EXPECT_EQ(Panorama().Name, "Sky");

  // A table chunk of 3 bytes is skipped.
  TMemoryStream bad(Bytes("15 03 09 09 09 01 02 82 00 00"));
  copy.Clear();
  copy.LoadFromStream(bad);
  EXPECT_EQ(copy.LowerSubstitution[0], 0);
  EXPECT_EQ(copy.CameraX, 256);
}

TEST_F(MapTest, EnteringAMapPlacesTheCamera) {
  Player().MapId = 0;
  EXPECT_TRUE(RaisesError([&] { Map().Setup(true); },
                          "Event script referenced a map that does not exist."));
  // A 40 x 30 map file with two events; the player at (15, 10).
  TTempFolder folder;
  GameFolder = folder.Path();
  TQorMap source(0);
  ShapeMapFile(source, 40, 30);
  source.Events.GetOrCreate(2);
  source.Events.GetOrCreate(6);
  source.SaveToFile(folder.Path() + "/" + MapFileName(3));
  Map().CameraX = 99;
  Map().SubstituteTile(0, 1, 2);
  File().Events.GetOrCreate(9);
  Map().Events->GetOrCreate(9);
  Player().MapId = 3;
  Player().X = 15;
  Player().Y = 10;
  Map().Setup(true);
  GameFolder.clear();
  EXPECT_EQ(Map().GetWidth(), 40);
  EXPECT_EQ(Map().CameraX, 1536);
  EXPECT_EQ(Map().CameraY, 768);
  EXPECT_EQ(Map().LowerSubstitution[1], 1);
  ASSERT_EQ(Map().Events->GetCount(), 2);
  EXPECT_EQ(Map().Events->GetItem(1)->ID, 6);
  EXPECT_EQ(Map().ChipSetInUse, Tileset);
}

// A start position or a saved one far outside the map: the camera stops at the map's far edge
// (or wraps on a looping map) instead of overflowing into the other side.
TEST_F(MapTest, APositionFarOutsideTheMapPutsTheCameraAtItsEdge) {
  TTempFolder folder;
  GameFolder = folder.Path();
  TQorMap source(0);
  ShapeMapFile(source, 40, 30);
  source.SaveToFile(folder.Path() + "/" + MapFileName(3));
  struct TCase {
    int32_t X, Y, CameraX, CameraY;
  } cases[] = {
      {10000000, 10000000, 40 * 256 - 5120, 30 * 256 - 3840},
      {-10000000, INT32_MAX, 0, 30 * 256 - 3840},
      {INT32_MIN, INT32_MIN, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
    Player().MapId = 3;
    Player().X = c.X;
    Player().Y = c.Y;
    Map().Setup(true);
    EXPECT_EQ(Map().CameraX, c.CameraX);
    EXPECT_EQ(Map().CameraY, c.CameraY);
  }
  GameFolder.clear();
  // Looping, the far position wraps within the map.
  Resize(30, 20, 3);
  Map().SetCameraX(int64_t{10000000} * 256 - 2304);
  EXPECT_EQ(Map().CameraX, (int64_t{10000000} * 256 - 2304) % (30 * 256));
  Map().SetCameraY(int64_t{INT32_MAX} * 256);
  EXPECT_EQ(Map().CameraY, int64_t{INT32_MAX} * 256 % (20 * 256));
}

TEST_F(MapTest, AGeneratedMapIsBuiltAnewOnEntry) {
  TTempFolder folder;
  GameFolder = folder.Path();
  TQorMap source(0);
  ShapeMapFile(source, 30, 20);
  source.Generated = 1;
  source.GeneratorMode = 1; // rooms
  for (int i = 0; i < 18; ++i) source.GeneratorTiles[i] = 5000 + i;
  source.SaveToFile(folder.Path() + "/" + MapFileName(4));
  Player().MapId = 4;
  Player().X = 10;
  Player().Y = 10;
  RandSeed(7);
  Map().Setup(true);
  GameFolder.clear();
  int generated = 0;
  for (TTileId tile : CurrentMap->LowerLayer.Cells) generated += tile >= 5000 ? 1 : 0;
  EXPECT_GT(generated, 0) << "the stored layer held no tile of the generator";
}

TEST_F(MapTest, PanoramaOffsetsScrollingAndParallax) {
  Panorama().ImageWidth = 100;
  Panorama().SetX(-32);
  EXPECT_EQ(Panorama().XOffset, 3200 - 32);
  Panorama().SetX(3200);
  EXPECT_EQ(Panorama().XOffset, 0);
  Panorama().LoopX = Panorama().AutoScrollX = true;
  Panorama().SpeedX = -3;
  for (int i = 0; i < 400; ++i) Panorama().Update();
  EXPECT_EQ(Panorama().XOffset, 8 * 400 % 3200);
  Panorama().SpeedX = 2;
  Panorama().Update();
  EXPECT_EQ(Panorama().XOffset, (3200 + 8 * 400 - 4) % 3200);

  Panorama().Setup("", true, false, false, false, false, false, false, false, true, 0, 0, 40, 30);
  Panorama().ImageWidth = 480;
  Resize(40, 30, 0);
  Map().CameraX = 2560;
  Panorama().UpdateParallax();
  EXPECT_EQ(Panorama().XOffset, 2560);
  Panorama().ImageWidth = 320;
  Panorama().UpdateParallax();
  EXPECT_EQ(Panorama().XOffset, 0);
  Panorama().MapWidth = 20;
  Panorama().ImageWidth = 480;
  Panorama().UpdateParallax();
  EXPECT_EQ(Panorama().XOffset, 0);
}

TEST_F(MapTest, PanoramaWithoutAFileOrSwitchedOff) {
  Panorama().Setup("", true, false, false, false, false, false, false, false, true, 0, 0, 30, 20);
  Panorama().LoadImage();
  EXPECT_EQ(Panorama().ImageWidth, 16);
  Panorama().Enabled = false;
  Panorama().LoadImage();
  EXPECT_EQ(Panorama().ImageWidth, 0);

  // The same override name applies the settings without loading the image again.
  File().UsePanorama = 1;
  Panorama().ImageWidth = 99;
  Map().SetPanoramaSpeedX(5);
  Map().SetPanoramaName("");
  EXPECT_TRUE(Panorama().Enabled);
  EXPECT_EQ(Panorama().SpeedX, 0);
  EXPECT_EQ(Panorama().ImageWidth, 99);
}

} // namespace

namespace {

TEST_F(MapTest, EncounterStepsAndTilesetOverrides) {
  MapTree->GetOrCreate(3)->EncounterSteps = 25;
  Player().MapId = 3;
  EXPECT_EQ(Map().GetEncounterSteps(), 25);
  Map().SetEncounterSteps(0);
  EXPECT_EQ(Map().GetEncounterSteps(), 0);

  TQorChipSetItem* second = DBChipSet->GetOrCreate(2);
  Map().SetChipSetId(2);
  EXPECT_EQ(Map().GetChipSetId(), 2);
  EXPECT_EQ(Map().ChipSetInUse, second);
  EXPECT_TRUE(RaisesError([&] { Map().SetChipSetId(7); },
                          "Event script referenced a tileset that does not exist."));
  Map().Clear();
  EXPECT_EQ(Map().GetChipSetId(), 1);
}

TEST_F(MapTest, PanoramaImageGetsWrapStrips) {
  TTempFolder folder;
  GameFolder = folder.Path();
  TPlatformBitmap image;
  image.SetFormat(20, 18, 8);
  image.PaletteCount = 256;
  for (int y = 0; y < 18; ++y)
    for (int x = 0; x < 20; ++x) image.ScanLine(y)[x] = static_cast<uint8_t>(x + 20 * (y % 12));
  folder.Write("Panorama/sky.png", WritePngImage(image));
  Panorama().Setup("sky", true, true, true, false, false, false, false, false, true, 0, 0, 30, 20);
  Panorama().LoadImage();
  GameFolder.clear();
  ASSERT_EQ(Panorama().ImageWidth, 20);
  ASSERT_EQ(Panorama().Sheet->Width(), 36);
  ASSERT_EQ(Panorama().Sheet->Height(), 34);
  const auto at = [&](int x, int y) { return Panorama().Sheet->GetScanLine(y)[x]; };
  EXPECT_EQ(at(25, 3), at(5, 3));    // right strip: the left edge
  EXPECT_EQ(at(7, 30), at(7, 12));   // bottom strip: the top edge
  EXPECT_EQ(at(35, 33), at(15, 15)); // corner
}

} // namespace

namespace {

TEST_F(MapTest, APanoramaThatCannotBeFoundNamesItsFile) {
  TTempFolder folder;
  GameFolder = folder.Path();
  Panorama().Setup("Nebula", true, false, false, false, false, false, false, false, true, 0, 0, 30,
                   20);
  EXPECT_TRUE(
      RaisesError<EFOpenError>([&] { Panorama().LoadImage(); }, "Cannot open file \"Nebula\"."));
  GameFolder.clear();
}

TEST_F(MapTest, OnAMapSmallerThanTheViewTheParallaxStaysAtZero) {
  // The camera of a centred small map is negative on both axes.
  Resize(10, 8, 0);
  Map().SetCameraX(0);
  Map().SetCameraY(0);
  ASSERT_LT(Map().CameraX, 0);
  ASSERT_LT(Map().CameraY, 0);
  Panorama().Setup("", true, false, false, false, false, false, false, false, true, 0, 0, 10, 8);
  Panorama().ImageWidth = 480;
  Panorama().ImageHeight = 400;
  Panorama().UpdateParallax();
  EXPECT_EQ(Panorama().XOffset, 0);
  EXPECT_EQ(Panorama().YOffset, 0);
}

} // namespace
