// The generated art: every image loads with the player's own readers at its size, the cells of
// each sheet kind lie where the player looks for them, and a second run gives the same bytes.
#include "media/VistrelSheet.h"
#include "platform/PlatformBmp.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the generator into a folder; every relative path with its bytes.
std::map<std::string, std::string> Generate(const std::string& folder) {
  std::string command = std::string(MOLVEN_BINARY_DIR) + "/tools/molven-assets game " + folder;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), folder).generic_string()] = ReadAll(entry.path());
  return files;
}

class GeneratedAssets : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Folder = new TTempFolder();
    Files = new std::map<std::string, std::string>(Generate(Folder->Path()));
  }
  static void TearDownTestSuite() {
    delete Files;
    delete Folder;
  }

  // The file loaded as the game loads it, into a sheet that takes its size.
  static void Load(TVistrelSheet& sheet, const std::string& relative) {
    sheet.AutoSize = true;
    sheet.LoadFromFile(Folder->Path() + relative, true);
  }

  static TTempFolder* Folder;
  static std::map<std::string, std::string>* Files;
};

TTempFolder* GeneratedAssets::Folder = nullptr;
std::map<std::string, std::string>* GeneratedAssets::Files = nullptr;

TPlatformRect Rect(int x, int y, int w, int h) {
  return {x, y, x + w, y + h};
}

uint8_t At(const TVistrelSheet& s, int x, int y) {
  return s.GetScanLine(y)[x];
}

bool Mirrored(const TVistrelSheet& s, TPlatformRect a, TPlatformRect b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (At(s, a.Left + x, a.Top + y) != At(s, b.Right - 1 - x, b.Top + y)) return false;
  return true;
}

TEST_F(GeneratedAssets, ASecondRunGivesTheSameBytes) {
  TTempFolder second;
  std::map<std::string, std::string> again = Generate(second.Path());
  ASSERT_EQ(again.size(), Files->size());
  for (const auto& [name, bytes] : *Files) {
    ASSERT_TRUE(again.count(name)) << name;
    EXPECT_TRUE(again[name] == bytes) << name << " differs between two runs";
  }
}

// The README shows these two sheets; they must stay what the generator draws.
TEST_F(GeneratedAssets, TheReadmePicturesAreTheGeneratedSheets) {
  const std::string docs = std::string(MOLVEN_SOURCE_DIR) + "/docs/";
  EXPECT_TRUE(ReadAll(docs + "ChipSet-World.png") == Files->at("ChipSet/World.png"));
  EXPECT_TRUE(ReadAll(docs + "CharSet-People.png") == Files->at("CharSet/People.png"));
}

TEST_F(GeneratedAssets, EveryImageLoadsIndexedAtItsSize) {
  struct TCase {
    const char* File;
    int Width, Height;
    const char* Signature; // first bytes: the reader the player picks
  };
  const TCase cases[] = {
      {"System/Classic.png", 160, 80, "\x89PNG"},
      {"System2/Classic.png", 80, 96, "\x89PNG"},
      {"ChipSet/World.png", 480, 256, "\x89PNG"},
      {"ChipSet/Dungeon.xyz", 480, 256, "XYZ1"},
      {"CharSet/People.png", 288, 256, "\x89PNG"},
      {"CharSet/Villagers.bmp", 288, 256, "BM"},
      {"CharSet/Objects.png", 288, 256, "\x89PNG"},
      {"CharSet/Vehicles.png", 288, 256, "\x89PNG"},
      {"FaceSet/Faces.png", 192, 192, "\x89PNG"},
      {"Title/Title.png", 320, 240, "\x89PNG"},
      {"GameOver/GameOver.png", 320, 240, "\x89PNG"},
      {"Frame/Frame.png", 320, 240, "\x89PNG"},
      {"Panorama/Sky.png", 320, 240, "\x89PNG"},
      {"Panorama/Stars.xyz", 160, 120, "XYZ1"},
      {"Panorama/Depths.png", 160, 160, "\x89PNG"},
      {"Backdrop/Grassland.png", 320, 240, "\x89PNG"},
      {"Backdrop/Cave.bmp", 320, 240, "BM"},
      {"Battle/Strikes.png", 480, 480, "\x89PNG"},
      {"Battle2/Strikes.png", 640, 640, "\x89PNG"},
      {"BattleCharSet/Hero.png", 144, 576, "\x89PNG"},
      {"BattleCharSet/Mage.png", 144, 576, "\x89PNG"},
      {"BattleCharSet/Healer.png", 144, 576, "\x89PNG"},
      {"BattleCharSet/Guard.png", 144, 576, "\x89PNG"},
      {"BattleWeapon/Weapons.png", 192, 256, "\x89PNG"},
      {"Monster/Slime.png", 48, 40, "\x89PNG"},
      {"Monster/RedSlime.bmp", 48, 40, "BM"},
      {"Monster/Bat.png", 64, 48, "\x89PNG"},
      {"Monster/Wolf.png", 96, 64, "\x89PNG"},
      {"Monster/Golem.xyz", 128, 128, "XYZ1"},
      {"Picture/Emblem.png", 64, 64, "\x89PNG"},
      {"Picture/Map.bmp", 160, 96, "BM"},
  };
  std::set<std::string> images;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    images.insert(c.File);
    ASSERT_TRUE(Files->count(c.File));
    EXPECT_EQ(Files->at(c.File).rfind(c.Signature, 0), 0u);
    TPlatformBitmap bitmap;
    LoadImageFile(bitmap, Folder->Path() + c.File);
    EXPECT_EQ(bitmap.BitsPerPixel, 8);
    EXPECT_EQ(bitmap.Width, c.Width);
    EXPECT_EQ(bitmap.Height, c.Height);
    TVistrelSheet sheet;
    Load(sheet, c.File);
    EXPECT_FALSE(sheet.IsAreaTransparent(sheet.GetBoundsRect()));
  }
  for (const auto& [name, bytes] : *Files) {
    if (name.rfind("Music/", 0) != 0 && name.rfind("Sound/", 0) != 0) {
      EXPECT_TRUE(images.count(name)) << name << " is not checked here";
    }
  }
}

TEST_F(GeneratedAssets, SystemCellsLieWhereTheWindowsLook) {
  TVistrelSheet s;
  Load(s, "System/Classic.png");
  // The skin background is opaque; the frame pieces draw only along their edges.
  EXPECT_TRUE(s.IsAreaOpaque(Rect(0, 0, 32, 32)));
  EXPECT_FALSE(s.IsAreaTransparent(Rect(32, 0, 8, 8)));
  EXPECT_FALSE(s.IsAreaTransparent(Rect(56, 24, 8, 8)));
  EXPECT_TRUE(s.IsAreaTransparent(Rect(35, 3, 5, 5)));    // inside the top-left corner piece
  EXPECT_FALSE(s.IsAreaTransparent(Rect(40, 8, 16, 8)));  // up arrow
  EXPECT_FALSE(s.IsAreaTransparent(Rect(40, 16, 16, 8))); // down arrow
  EXPECT_FALSE(s.IsSameArea(Rect(40, 8, 16, 8), Rect(40, 16, 16, 8)));
  // Both cursor images fill their nine-slice interiors, and differ so the cursor blinks.
  EXPECT_TRUE(s.IsAreaOpaque(Rect(72, 8, 16, 16)));
  EXPECT_TRUE(s.IsAreaOpaque(Rect(104, 8, 16, 16)));
  EXPECT_FALSE(s.IsSameArea(Rect(64, 0, 32, 32), Rect(96, 0, 32, 32)));
  for (int kind = 0; kind < 4; ++kind)
    for (int frame = 0; frame < 4; ++frame)
      EXPECT_FALSE(s.IsAreaTransparent(Rect(128 + 8 * frame, 8 * kind, 8, 8))) << kind << frame;
  EXPECT_NE(At(s, 16, 32), 0); // the text shadow
  const TPaletteEntry& back = s.Palette[At(s, 0, 32)];
  EXPECT_LT(back.Red + back.Green + back.Blue, 200); // a dark background colour
  // Timer characters "0".."9" and ":" at 8 * (c - 44), each different.
  for (int c = '0'; c <= ':'; ++c) {
    EXPECT_FALSE(s.IsAreaTransparent(Rect(8 * (c - 44), 32, 8, 16))) << char(c);
    if (c > '0') {
      EXPECT_FALSE(s.IsSameArea(Rect(8 * (c - 44), 32, 8, 16), Rect(8 * (c - 45), 32, 8, 16)));
    }
  }
  EXPECT_FALSE(s.IsAreaTransparent(Rect(128, 32, 16, 16))); // airship shadow
  EXPECT_FALSE(s.IsAreaTransparent(Rect(144, 32, 16, 16)));
  // Text colour n: the 12x12 texture at (16 (n mod 10) + 2, 48 + 16 (n div 10) + 4) is opaque,
  // one colour per row, and its top row differs from every other colour's.
  std::set<uint8_t> tops;
  for (int n = 0; n < 20; ++n) {
    int tx = 16 * (n % 10) + 2, ty = 48 + 16 * (n / 10) + 4;
    EXPECT_TRUE(s.IsAreaOpaque(Rect(tx, ty, 12, 12))) << n;
    for (int i = 0; i < 12; ++i)
      EXPECT_TRUE(s.IsSameArea(Rect(tx, ty + i, 1, 1), Rect(tx + 11, ty + i, 1, 1))) << n;
    tops.insert(At(s, tx, ty));
  }
  EXPECT_EQ(tops.size(), 20u);
}

TEST_F(GeneratedAssets, System2HoldsCursorsGaugesAndDigits) {
  TVistrelSheet s;
  Load(s, "System2/Classic.png");
  for (int row : {0, 16}) {
    for (int f = 0; f < 3; ++f) EXPECT_FALSE(s.IsAreaTransparent(Rect(16 * f, row, 16, 16)));
    EXPECT_FALSE(s.IsSameArea(Rect(0, row, 16, 16), Rect(16, row, 16, 16)));
  }
  for (int kind = 0; kind < 3; ++kind) {
    int r = (kind + 2) * 16;
    for (int piece = 0; piece < 5; ++piece)
      EXPECT_FALSE(s.IsAreaTransparent(Rect(16 * piece, r, 16, 16))) << kind << piece;
    // The body and the fills repeat along x, so stretching them keeps their look.
    EXPECT_TRUE(s.IsSameArea(Rect(16, r, 1, 16), Rect(31, r, 1, 16)));
    EXPECT_TRUE(s.IsSameArea(Rect(48, r, 1, 16), Rect(63, r, 1, 16)));
    EXPECT_FALSE(s.IsSameArea(Rect(48, r, 16, 16), Rect(64, r, 16, 16)));
  }
  for (int d = 0; d < 10; ++d) EXPECT_FALSE(s.IsAreaTransparent(Rect(8 * d, 80, 8, 16))) << d;
}

TEST_F(GeneratedAssets, ChipSetCellsFollowTheTileLayout) {
  static const int bases[12][2] = {{0, 16}, {6, 16}, {0, 24},  {6, 24},  {12, 0},  {18, 0},
                                   {12, 8}, {18, 8}, {12, 16}, {18, 16}, {12, 24}, {18, 24}};
  for (const char* file : {"ChipSet/World.png", "ChipSet/Dungeon.xyz"}) {
    SCOPED_TRACE(file);
    TVistrelSheet s;
    Load(s, file);
    // Water and its frames are opaque, and the three frames of open water differ.
    EXPECT_TRUE(s.IsAreaOpaque(Rect(0, 0, 96, 64)));
    EXPECT_TRUE(s.IsAreaOpaque(Rect(0, 64, 48, 64)));
    EXPECT_FALSE(s.IsSameArea(Rect(0, 64, 16, 16), Rect(16, 64, 16, 16)));
    EXPECT_FALSE(s.IsSameArea(Rect(0, 112, 16, 16), Rect(0, 64, 16, 16))); // deep is not shallow
    // Water B has its own edge column at cells 6..7.
    EXPECT_FALSE(s.IsSameArea(Rect(0, 0, 16, 64), Rect(48, 0, 16, 64)));
    // The animated tiles: four different frames stacked downward.
    for (int a = 0; a < 3; ++a)
      for (int f = 1; f < 4; ++f)
        EXPECT_FALSE(
            s.IsSameArea(Rect(48 + 16 * a, 64, 16, 16), Rect(48 + 16 * a, 64 + 16 * f, 16, 16)))
            << a << f;
    for (int i = 0; i < 12; ++i) {
      int bx = bases[i][0] * 8, by = bases[i][1] * 8;
      // The join picture equals the block's own whole-tile picture, so each links to itself
      // and to no earlier block.
      EXPECT_TRUE(s.IsSameArea(Rect(bx + 16, by, 16, 16), Rect(bx, by, 16, 16))) << i;
      for (int j = 0; j < i; ++j)
        EXPECT_FALSE(s.IsSameArea(Rect(bx + 16, by, 16, 16),
                                  Rect(bases[j][0] * 8, bases[j][1] * 8, 16, 16)));
      // The centre of the 3x3 frame is plain surface; its corners carry the edge.
      EXPECT_FALSE(s.IsSameArea(Rect(bx, by + 16, 8, 8), Rect(bx + 16, by + 32, 8, 8))) << i;
    }
    // Lower tiles: the first is opaque ground; upper tile 0 is empty and upper tile 1 is not.
    EXPECT_TRUE(s.IsAreaOpaque(Rect(192, 0, 16, 16)));
    EXPECT_TRUE(s.IsAreaTransparent(Rect(288, 128, 16, 16)));
    EXPECT_FALSE(s.IsAreaTransparent(Rect(304, 128, 16, 16)));
    // Every lower tile 18..161 is drawn.
    for (int i = 18; i <= 161; ++i) {
      int cx = ((i - 18) / 96) * 12 + (i % 6) * 2 + 24, cy = ((i - 18) % 96) / 6 * 2;
      EXPECT_FALSE(s.IsAreaTransparent(Rect(cx * 8, cy * 8, 16, 16))) << i;
    }
  }
}

TEST_F(GeneratedAssets, OnlyTheDungeonsChasmIsSeeThroughBelowTheMap) {
  // The middle of terrain block 11, plain surface: the World's rocky ground is solid, the
  // Dungeon's chasm shows the map's panorama through it.
  const TPlatformRect middle = Rect(18 * 8 + 16, 24 * 8 + 32, 8, 8);
  TVistrelSheet world, dungeon;
  Load(world, "ChipSet/World.png");
  Load(dungeon, "ChipSet/Dungeon.xyz");
  EXPECT_TRUE(world.IsAreaOpaque(middle));
  EXPECT_TRUE(dungeon.IsAreaTransparent(middle));
  // Its other blocks stay solid.
  EXPECT_TRUE(dungeon.IsAreaOpaque(Rect(0 + 16, 16 * 8 + 32, 8, 8)));
}

TEST_F(GeneratedAssets, EachHeroFightsInABattleSheetOfTheirOwn) {
  // No two heroes share the pose they stand in for most of a battle (the first idle cell).
  const char* const sheets[] = {"BattleCharSet/Hero.png", "BattleCharSet/Mage.png",
                                "BattleCharSet/Healer.png", "BattleCharSet/Guard.png"};
  std::vector<std::vector<uint8_t>> idle;
  for (const char* file : sheets) {
    TPlatformBitmap bitmap;
    LoadImageFile(bitmap, Folder->Path() + file);
    std::vector<uint8_t> cell;
    for (int y = 0; y < 48; ++y)
      cell.insert(cell.end(), bitmap.ScanLine(y), bitmap.ScanLine(y) + 48);
    idle.push_back(cell);
  }
  for (size_t i = 0; i < idle.size(); ++i)
    for (size_t j = 0; j < i; ++j) EXPECT_NE(idle[i], idle[j]) << sheets[i] << " " << sheets[j];
}

TEST_F(GeneratedAssets, CharSetsHoldEightCharactersWithFacingsAndSteps) {
  for (const char* file : {"CharSet/People.png", "CharSet/Villagers.bmp"}) {
    SCOPED_TRACE(file);
    TVistrelSheet s;
    Load(s, file);
    for (int c = 0; c < 8; ++c) {
      int bx = (c % 4) * 72, by = (c / 4) * 128;
      auto cell = [&](int p, int d) { return Rect(bx + p * 24, by + d * 32, 24, 32); };
      for (int d = 0; d < 4; ++d) {
        for (int p = 0; p < 3; ++p) {
          EXPECT_FALSE(s.IsAreaTransparent(cell(p, d))) << c << p << d;
          EXPECT_EQ(At(s, bx + p * 24, by + d * 32), 0); // see-through around the figure
        }
        EXPECT_FALSE(s.IsSameArea(cell(0, d), cell(1, d))) << c << d; // a step, not a pose
        EXPECT_FALSE(s.IsSameArea(cell(0, d), cell(2, d))) << c << d;
      }
      // Up, right and down look different; left is right mirrored.
      EXPECT_FALSE(s.IsSameArea(cell(1, 0), cell(1, 2))) << c;
      EXPECT_FALSE(s.IsSameArea(cell(1, 1), cell(1, 2))) << c;
      for (int p = 0; p < 3; ++p) EXPECT_TRUE(Mirrored(s, cell(p, 3), cell(p, 1))) << c << p;
    }
  }
  TVistrelSheet objects;
  Load(objects, "CharSet/Objects.png");
  // The chest opens downward through its four rows.
  EXPECT_FALSE(objects.IsSameArea(Rect(0, 0, 24, 32), Rect(0, 64, 24, 32)));
  TVistrelSheet vehicles;
  Load(vehicles, "CharSet/Vehicles.png");
  // The boat lies along its heading and bobs as it animates.
  EXPECT_FALSE(vehicles.IsAreaTransparent(Rect(0, 0, 24, 32)));
  EXPECT_FALSE(vehicles.IsSameArea(Rect(0, 0, 24, 32), Rect(0, 32, 24, 32)));
  EXPECT_FALSE(vehicles.IsSameArea(Rect(0, 32, 24, 32), Rect(24, 32, 24, 32)));
}

TEST_F(GeneratedAssets, FacesAndBattleSheetsFillTheirCells) {
  TVistrelSheet faces;
  Load(faces, "FaceSet/Faces.png");
  for (int i = 0; i < 16; ++i)
    for (int j = 0; j < i; ++j)
      EXPECT_FALSE(faces.IsSameArea(Rect(i % 4 * 48, i / 4 * 48, 48, 48),
                                    Rect(j % 4 * 48, j / 4 * 48, 48, 48)))
          << i << " " << j;
  struct TGrid {
    const char* File;
    int CellW, CellH, Columns, Rows;
  };
  for (const TGrid& g :
       {TGrid{"Battle/Strikes.png", 96, 96, 5, 5}, TGrid{"Battle2/Strikes.png", 128, 128, 5, 5},
        TGrid{"BattleCharSet/Hero.png", 48, 48, 3, 12},
        TGrid{"BattleCharSet/Mage.png", 48, 48, 3, 12},
        TGrid{"BattleCharSet/Healer.png", 48, 48, 3, 12},
        TGrid{"BattleCharSet/Guard.png", 48, 48, 3, 12},
        TGrid{"BattleWeapon/Weapons.png", 64, 64, 3, 4}}) {
    TVistrelSheet s;
    Load(s, g.File);
    for (int r = 0; r < g.Rows; ++r)
      for (int c = 0; c < g.Columns; ++c)
        EXPECT_FALSE(s.IsAreaTransparent(Rect(c * g.CellW, r * g.CellH, g.CellW, g.CellH)))
            << g.File << " cell " << c << "," << r;
  }
  // The overlay frame leaves the middle of the screen see-through.
  TVistrelSheet frame;
  Load(frame, "Frame/Frame.png");
  EXPECT_TRUE(frame.IsAreaTransparent(Rect(16, 16, 288, 208)));
  EXPECT_TRUE(frame.IsAreaOpaque(Rect(0, 0, 320, 4)));
}

TEST(EmbeddedArt, GlyphSheetHas52SymbolsInWhiteOnBlack) {
  TVistrelSheet glyphs;
  glyphs.AutoSize = true;
  glyphs.LoadFromResourceName("EXFONT", true);
  ASSERT_EQ(glyphs.Width(), 156);
  ASSERT_EQ(glyphs.Height(), 48);
  EXPECT_EQ(glyphs.Palette[0].Red + glyphs.Palette[0].Green + glyphs.Palette[0].Blue, 0);
  EXPECT_EQ(glyphs.Palette[255].Red + glyphs.Palette[255].Green + glyphs.Palette[255].Blue, 765);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 156; ++x) {
      uint8_t v = At(glyphs, x, y);
      ASSERT_TRUE(v == 0 || v == 255) << x << "," << y;
    }
  for (int g = 0; g < 52; ++g) {
    TPlatformRect cell = Rect(12 * (g % 13), 12 * (g / 13), 12, 12);
    EXPECT_FALSE(glyphs.IsAreaTransparent(cell)) << g;
    for (int h = 0; h < g; ++h)
      EXPECT_FALSE(glyphs.IsSameArea(cell, Rect(12 * (h % 13), 12 * (h / 13), 12, 12)))
          << g << " " << h;
  }
}

TEST(EmbeddedArt, LogoAndIconLoad) {
  TVistrelSheet logo, icon;
  logo.AutoSize = icon.AutoSize = true;
  logo.LoadFromXyzResource("LOGO1", true);
  EXPECT_EQ(logo.Width(), 320);
  EXPECT_EQ(logo.Height(), 240);
  EXPECT_TRUE(logo.IsAreaOpaque(logo.GetBoundsRect()));
  icon.LoadFromResourceName("ICON", true);
  EXPECT_EQ(icon.Width(), 32);
  EXPECT_EQ(icon.Height(), 32);
  EXPECT_FALSE(icon.IsAreaTransparent(icon.GetBoundsRect()));
}

} // namespace
