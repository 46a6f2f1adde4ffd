#include "state/QGD_Character.h"

#include "graphics/GR_CharSet.h"
#include "media/VistrelDraw.h"
#include "media/VistrelPng.h"
#include "support/FakeCharacterWorld.h"
#include "support/GameStateFixture.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

class TSprite : public TQorgCharacter {
public:
  TSprite() : TQorgCharacter(0) {}
  void DecideMovement() override {}
};

// The game state on a copy of the fixture game, with a character set of its own; its screen is
// untinted and still.
class CharacterDrawTest : public TGameStateTest {
protected:
  void SetUp() override {
    TGameStateTest::SetUp();
    ReopenCopy("basic", Folder);
    TPlatformBitmap sheet;
    sheet.SetFormat(288, 256, 8);
    sheet.PaletteCount = 2;
    sheet.Palette[3] = sheet.Palette[4] = sheet.Palette[5] = 255;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 288; ++x) sheet.ScanLine(y)[x] = 1;
    Folder.Write("CharSet/hero.png", WritePngImage(sheet));
    // A 20 x 15 map that loops both ways, with a real character-set cache.
    World.LoopX = World.LoopY = true;
    World.TerrainId = 0;
    World.CharSets = &Cache;
    CharacterWorld = &World;
  }
  bool Lit(int x, int y) { return GameDisplay->Board()->GetScanLine(y)[x] != 0; }

  TTempFolder Folder;
  TQorCharSetGraphic Cache;
  TFakeCharacterWorld World;
};

TEST_F(CharacterDrawTest, SmallLoopingMapRepeatsTheSpriteAcrossItsEdges) {
  TSprite hero;
  hero.SetSprite("hero", 0);
  hero.X = 0;
  hero.Y = 0; // 24 x 32 cell centred on x 8, foot at y 16: it straddles the top-left corner
  GameDisplay->Board()->Clear();
  hero.Draw();
  EXPECT_TRUE(Lit(0, 0));
  EXPECT_TRUE(Lit(319, 0));   // the cut-off left part shows at the right edge
  EXPECT_TRUE(Lit(0, 239));   // and the cut-off top at the bottom
  EXPECT_TRUE(Lit(319, 239)); // and both
  EXPECT_FALSE(Lit(160, 120));
  hero.Active = 0;
  GameDisplay->Board()->Clear();
  hero.Draw();
  EXPECT_FALSE(Lit(0, 0));
}

} // namespace
