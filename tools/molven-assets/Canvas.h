// An 8-bit indexed picture being drawn (index 0 is see-through) and the drawing tools the
// generators share: one palette of shading ramps, a seeded random source and small primitives.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using TPalette = std::array<uint8_t, 768>;

// Palette layout: 1 outline, 2 black, 3 white, then 24 ramps of 8 shades (dark to light) from
// index 8, then a 32-step dusk gradient from 200 and a 24-step night gradient from 232.
enum TRamp {
  Grey,
  Skin,
  Red,
  Orange,
  Gold,
  Grass,
  Leaf,
  Teal,
  Water,
  Navy,
  Purple,
  Pink,
  Wood,
  Sand,
  Stone,
  HairBrown,
  Blond,
  Snow,
  Brick,
  Sky,
  Night,
  Moss,
  Steel,
  Tan,
  RampCount
};
constexpr uint8_t Outline = 1;
constexpr uint8_t Black = 2;
constexpr uint8_t White = 3;
constexpr uint8_t DuskBase = 200;
constexpr uint8_t NightBase = 232;

// The index of shade 0..7 of a ramp (clamped).
uint8_t Shade(TRamp ramp, int level);
const TPalette& MasterPalette();

// A small deterministic generator, so every build draws the same pictures.
class TRandom {
public:
  explicit TRandom(uint32_t seed) : State(seed ? seed : 0x9E3779B9u) {}
  uint32_t Next();
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

private:
  uint32_t State;
};

class TCanvas {
public:
  TCanvas(int width, int height);

  int Width, Height;
  TPalette Palette;
  std::vector<uint8_t> Pixels;

  uint8_t Get(int x, int y) const;
  void Set(int x, int y, uint8_t c);
  void Fill(int x, int y, int w, int h, uint8_t c);
  void Frame(int x, int y, int w, int h, uint8_t c);
  void Line(int x0, int y0, int x1, int y1, uint8_t c);
  void Ellipse(int cx, int cy, int rx, int ry, uint8_t c);
  // A lit ellipse: shades 1..6 of the ramp, light from the upper left.
  void Ball(int cx, int cy, int rx, int ry, TRamp ramp, int bias = 0);
  // Vertical shading of a rectangle from one shade (top) to another (bottom); dithered, the
  // steps between shades blend in a fixed pattern.
  void Gradient(int x, int y, int w, int h, TRamp ramp, int top, int bottom, bool dither = false);
  // Gives every see-through pixel of the area that touches a drawn pixel the colour c; the
  // area bounds what is read and written, so neighbouring cells are left alone.
  void OutlineArea(int x, int y, int w, int h, uint8_t c = Outline);
  // Copies an area of another canvas (or this one); index 0 is skipped when transparent.
  void Blit(const TCanvas& from, int sx, int sy, int w, int h, int dx, int dy,
            bool transparent = false, bool mirror = false);
  // Text in the built-in 5x7 capitals font, scaled by an integer, one colour.
  void Text(int x, int y, const std::string& text, uint8_t c, int scale = 1);
  static int TextWidth(const std::string& text, int scale = 1);
};
