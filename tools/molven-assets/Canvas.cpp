/*
 * Builds the shared 256-colour palette and draws shapes, shading, outlines and text into canvases
 * of palette indices. Colours are chosen by index through Shade, whose arithmetic must match the
 * layout that BuildPalette fills. The shape tools end in Set, which clips, so callers may draw
 * partly outside a canvas. Index 0 means nothing drawn: a new canvas is full of it, OutlineArea
 * looks for it, and a transparent Blit skips it. Outlining therefore belongs after the shapes it
 * should surround.
 */
#include "Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

struct TRgb {
  int R, G, B;
};

// Each ramp runs through three anchors: shadow, base and highlight; shadows lean cool.
const TRgb RampAnchors[RampCount][3] = {
    {{28, 28, 40}, {128, 128, 136}, {240, 240, 236}},   // Grey
    {{120, 64, 48}, {232, 176, 136}, {255, 236, 212}},  // Skin
    {{72, 12, 28}, {200, 40, 44}, {255, 160, 136}},     // Red
    {{96, 36, 16}, {232, 120, 32}, {255, 220, 140}},    // Orange
    {{88, 56, 8}, {216, 168, 40}, {255, 248, 176}},     // Gold
    {{24, 56, 24}, {92, 164, 52}, {204, 236, 120}},     // Grass
    {{8, 36, 28}, {36, 112, 56}, {132, 200, 104}},      // Leaf
    {{8, 48, 56}, {32, 144, 136}, {160, 240, 216}},     // Teal
    {{16, 32, 88}, {48, 112, 200}, {176, 224, 255}},    // Water
    {{8, 8, 40}, {32, 48, 120}, {120, 150, 224}},       // Navy
    {{36, 12, 56}, {120, 56, 168}, {224, 176, 255}},    // Purple
    {{88, 24, 64}, {224, 96, 152}, {255, 208, 228}},    // Pink
    {{44, 24, 16}, {136, 84, 44}, {228, 184, 120}},     // Wood
    {{96, 72, 40}, {212, 184, 120}, {255, 244, 204}},   // Sand
    {{32, 36, 52}, {112, 120, 140}, {208, 216, 228}},   // Stone
    {{40, 20, 12}, {120, 68, 32}, {208, 152, 88}},      // HairBrown
    {{120, 80, 24}, {232, 196, 88}, {255, 248, 200}},   // Blond
    {{96, 112, 160}, {200, 216, 240}, {255, 255, 255}}, // Snow
    {{64, 20, 16}, {160, 72, 52}, {232, 156, 120}},     // Brick
    {{64, 112, 200}, {120, 176, 240}, {224, 244, 255}}, // Sky
    {{8, 4, 24}, {40, 28, 88}, {112, 96, 176}},         // Night
    {{40, 44, 16}, {120, 128, 48}, {208, 216, 136}},    // Moss
    {{40, 48, 64}, {148, 160, 180}, {248, 252, 255}},   // Steel
    {{80, 44, 24}, {184, 120, 80}, {240, 200, 160}},    // Tan
};

TRgb Mix(TRgb a, TRgb b, double t) {
  auto m = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return {m(a.R, b.R), m(a.G, b.G), m(a.B, b.B)};
}

// The entries fill the table exactly: 24 ramps of 8 from index 8 end at 199, dusk takes 200 to 231
// and night 232 to 255. Adding a ramp would run into the dusk gradient. Entries not put here stay
// at zero.
TPalette BuildPalette() {
  TPalette p{};
  auto put = [&p](int i, TRgb c) {
    p[i * 3] = static_cast<uint8_t>(c.R);
    p[i * 3 + 1] = static_cast<uint8_t>(c.G);
    p[i * 3 + 2] = static_cast<uint8_t>(c.B);
  };
  put(Outline, {24, 16, 32});
  put(Black, {0, 0, 0});
  put(White, {255, 255, 255});
  put(4, {255, 0, 255});
  for (int r = 0; r < RampCount; ++r)
    for (int s = 0; s < 8; ++s) {
      const TRgb* a = RampAnchors[r];
      // Shade 4 is the base colour itself, while shade 7 stops three quarters of the way to the
      // highlight. For Red, shade 4 is (200, 40, 44) and shade 7 is (241, 130, 113).
      TRgb c = s < 4 ? Mix(a[0], a[1], s / 4.0) : Mix(a[1], a[2], (s - 4) / 4.0);
      put(8 + 8 * r + s, c);
    }
  // Dusk: deep violet at the top through rose to a warm horizon.
  const TRgb dusk[4] = {{20, 16, 64}, {96, 48, 128}, {232, 112, 120}, {255, 208, 136}};
  for (int i = 0; i < 32; ++i) {
    double t = i / 31.0 * 3;
    // The last step has t = 3; without the limit k would be 3 and dusk[k + 1] would read past the
    // array. With k = 2 the fraction is 1, which gives the last anchor exactly.
    int k = std::min(2, static_cast<int>(t));
    put(DuskBase + i, Mix(dusk[k], dusk[k + 1], t - k));
  }
  const TRgb night[3] = {{4, 4, 20}, {24, 24, 72}, {72, 64, 136}};
  for (int i = 0; i < 24; ++i) {
    double t = i / 23.0 * 2;
    // The same limit for three anchors: the last step has t = 2 and must stay in segment 1.
    int k = std::min(1, static_cast<int>(t));
    put(NightBase + i, Mix(night[k], night[k + 1], t - k));
  }
  return p;
}

// 5x7 capitals, digits and a little punctuation; '#' is ink.
struct TGlyph {
  char Code;
  // Each row needs five characters, because Text reads columns 0 to 4 without looking for the end
  // of the string.
  const char* Rows[7];
};
const TGlyph Font[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'!', {"..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."}},
    {'.', {".....", ".....", ".....", ".....", ".....", ".....", "..#.."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    {'\'', {"..#..", "..#..", ".#...", ".....", ".....", ".....", "....."}},
};

// Small letters are folded to capitals. A character without a glyph, such as a space, gives
// nullptr, which Text treats as a blank.
const TGlyph* FindGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const TGlyph& g : Font)
    if (g.Code == c) return &g;
  return nullptr;
}

} // namespace

// Clamping lets callers compute levels that run past either end without landing in the
// neighbouring ramp. Shade(Red, 5) is 8 + 8 * 2 + 5 = 29. The ramp itself is not checked.
uint8_t Shade(TRamp ramp, int level) {
  return static_cast<uint8_t>(8 + 8 * ramp + std::clamp(level, 0, 7));
}

// Built on the first call and kept; each canvas then takes its own copy in the constructor.
const TPalette& MasterPalette() {
  static const TPalette palette = BuildPalette();
  return palette;
}

// A xorshift step. A state of zero would stay zero for good, which is why the constructor replaces
// a zero seed. Changing the shifts or their order changes every picture that uses random numbers.
uint32_t TRandom::Next() {
  State ^= State << 13;
  State ^= State >> 17;
  State ^= State << 5;
  return State;
}

TCanvas::TCanvas(int width, int height)
    : Width(width), Height(height), Palette(MasterPalette()),
      Pixels(static_cast<size_t>(width) * height, 0) {}

// Outside the canvas reads as see-through, so OutlineArea and Blit need no bounds checks of their
// own.
uint8_t TCanvas::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return 0;
  return Pixels[static_cast<size_t>(y) * Width + x];
}

// Writes outside the canvas are dropped; this is the clipping that the other drawing methods rely
// on.
void TCanvas::Set(int x, int y, uint8_t c) {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return;
  Pixels[static_cast<size_t>(y) * Width + x] = c;
}

void TCanvas::Fill(int x, int y, int w, int h, uint8_t c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) Set(i, j, c);
}

void TCanvas::Frame(int x, int y, int w, int h, uint8_t c) {
  Fill(x, y, w, 1, c);
  Fill(x, y + h - 1, w, 1, c);
  Fill(x, y, 1, h, c);
  Fill(x + w - 1, y, 1, h, c);
}

// Bresenham's line in whole numbers, with both end points drawn; equal end points give one pixel.
// err decides when to step in x, in y or in both: from (0, 0) to (3, 1) it sets (0, 0), (1, 0),
// (2, 1) and (3, 1).
void TCanvas::Line(int x0, int y0, int x1, int y1, uint8_t c) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    Set(x0, y0, c);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void TCanvas::Ellipse(int cx, int cy, int rx, int ry, uint8_t c) {
  for (int y = -ry; y <= ry; ++y)
    for (int x = -rx; x <= rx; ++x) {
      // The extra half pixel keeps small shapes full: with both radii 1, a corner gives 2 * (1 /
      // 1.5)^2 = 0.89, so the result is a solid 3x3 square. A radius of 0 leaves a line one pixel
      // thick.
      double u = rx ? static_cast<double>(x) / (rx + 0.5) : 0;
      double v = ry ? static_cast<double>(y) / (ry + 0.5) : 0;
      if (u * u + v * v <= 1.0) Set(cx + x, cy + y, c);
    }
}

void TCanvas::Ball(int cx, int cy, int rx, int ry, TRamp ramp, int bias) {
  for (int y = -ry; y <= ry; ++y)
    for (int x = -rx; x <= rx; ++x) {
      double u = rx ? static_cast<double>(x) / (rx + 0.5) : 0;
      double v = ry ? static_cast<double>(y) / (ry + 0.5) : 0;
      double d = u * u + v * v;
      if (d > 1.0) continue;
      // Treats the ellipse as the front of a sphere: (u, v, z) is the surface direction, and the
      // next line weighs it against the direction of the light.
      double z = std::sqrt(1.0 - d);
      double light = (-0.5 * u - 0.6 * v + 0.62 * z);
      // At the centre the light is 0.62, so the level is 1 + floor(4.85) = 5, and a bias of 1
      // makes it 6. Clamping after the bias leaves shades 0 and 7 free for details drawn on top.
      int level = 1 + static_cast<int>(std::floor((light + 0.35) * 5.0)) + bias;
      Set(cx + x, cy + y, Shade(ramp, std::clamp(level, 1, 6)));
    }
}

void TCanvas::Gradient(int x, int y, int w, int h, TRamp ramp, int top, int bottom, bool dither) {
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int j = 0; j < h; ++j) {
    // The level in sixteenths; with dithering the fraction picks the next shade by a 4x4 pattern.
    int scaled = h > 1 ? top * 16 + (bottom - top) * 16 * j / (h - 1) : top * 16;
    for (int i = 0; i < w; ++i) {
      int level = scaled >> 4;
      // From top 2 to bottom 4 over five rows, the second row has scaled = 40: level 2 with
      // fraction 8, so half of the pattern's cells move up to 3. The pattern is tied to canvas
      // coordinates, so it runs on unbroken between adjoining areas.
      if (dither && (scaled & 15) > bayer[(y + j) & 3][(x + i) & 3]) ++level;
      Set(x + i, y + j, Shade(ramp, level));
    }
  }
}

// Only the four direct neighbours count, so diagonal corners stay open. Pixels that already have
// colour c do not count as drawn, so a second call with the same colour does not thicken the
// outline.
void TCanvas::OutlineArea(int x, int y, int w, int h, uint8_t c) {
  std::vector<uint8_t> mark(static_cast<size_t>(w) * h, 0);
  auto inside = [&](int i, int j) { return i >= 0 && j >= 0 && i < w && j < h; };
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      if (Get(x + i, y + j) != 0) continue;
      static const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& k : d) {
        int ni = i + k[0], nj = j + k[1];
        uint8_t n = inside(ni, nj) ? Get(x + ni, y + nj) : 0;
        if (n != 0 && n != c) mark[static_cast<size_t>(j) * w + i] = 1;
      }
    }
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (mark[static_cast<size_t>(j) * w + i]) Set(x + i, y + j, c);
}

void TCanvas::Blit(const TCanvas& from, int sx, int sy, int w, int h, int dx, int dy,
                   bool transparent, bool mirror) {
  // The source is read in full before anything is written, so overlapping areas of the same canvas
  // copy correctly. Only indices are copied; the source's palette is not consulted. Without
  // transparent, source pixels outside its canvas arrive as 0 and erase what was there.
  std::vector<uint8_t> copy(static_cast<size_t>(w) * h);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) copy[static_cast<size_t>(j) * w + i] = from.Get(sx + i, sy + j);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      uint8_t c = copy[static_cast<size_t>(j) * w + (mirror ? w - 1 - i : i)];
      if (transparent && c == 0) continue;
      Set(dx + i, dy + j, c);
    }
}

void TCanvas::Text(int x, int y, const std::string& text, uint8_t c, int scale) {
  for (char ch : text) {
    if (const TGlyph* g = FindGlyph(ch))
      for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 5; ++i)
          if (g->Rows[j][i] == '#') Fill(x + i * scale, y + j * scale, scale, scale, c);
    // The pen moves on even when there was no glyph, which keeps the text in step with TextWidth.
    x += 6 * scale;
  }
}

// Six columns a character, less the gap after the last: "MOLVEN" at scale 5 is 6 * 6 * 5 - 5 = 175
// pixels.
int TCanvas::TextWidth(const std::string& text, int scale) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}
