// Battle pictures: weapon strips (64x64 cells), animation cell sheets (5x5 cells of 96 or 128
// pixels) and the monsters.
#include "Art.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979;

// Steps pixel by pixel along the angle: negative steps are the grip, the rest the metal, with the
// last three a shade lighter. Since y grows downwards, -Pi / 2 points up. The guard comes last,
// over the joint, along the perpendicular (-dy, dx).
void Blade(TCanvas& c, int cx, int cy, double angle, int length, TRamp metal, TRamp grip) {
  double dx = std::cos(angle), dy = std::sin(angle);
  for (int t = -6; t < length; ++t) {
    int x = cx + static_cast<int>(std::lround(dx * t)),
        y = cy + static_cast<int>(std::lround(dy * t));
    if (t < 0) {
      c.Ellipse(x, y, 1, 1, Shade(grip, 3));
    } else {
      c.Ellipse(x, y, 1, 1, Shade(metal, t > length - 4 ? 6 : 5));
      c.Set(x - static_cast<int>(std::lround(dy)), y + static_cast<int>(std::lround(dx)),
            Shade(metal, 3));
    }
  }
  // cross guard
  for (int t = -4; t <= 4; ++t)
    c.Set(cx + static_cast<int>(std::lround(-dy * t)), cy + static_cast<int>(std::lround(dx * t)),
          Shade(Gold, 5));
}

void Axe(TCanvas& c, int cx, int cy, double angle) {
  double dx = std::cos(angle), dy = std::sin(angle);
  for (int t = -4; t < 20; ++t)
    c.Ellipse(cx + static_cast<int>(dx * t), cy + static_cast<int>(dy * t), 1, 1, Shade(Wood, 4));
  // The head sits 18 steps along the shaft and 5 to one side: on an axe pointing straight up, its
  // centre is at cx + 5, cy - 18.
  int hx = cx + static_cast<int>(dx * 18), hy = cy + static_cast<int>(dy * 18);
  c.Ball(hx - static_cast<int>(dy * 5), hy + static_cast<int>(dx * 5), 5, 5, Steel, 1);
}

// The wood bulges to the left, from cx - 6 in the middle to cx + 1 at the tips. The string's ends
// stay at cx + 2 while its middle moves right by draw.
void Bow(TCanvas& c, int cx, int cy, int draw) {
  for (int a = -60; a <= 60; a += 3) {
    double r = a * Pi / 180;
    c.Ellipse(cx - static_cast<int>(14 * std::cos(r)) + 8, cy + static_cast<int>(18 * std::sin(r)),
              1, 0, Shade(Wood, 5));
  }
  c.Line(cx - 6 + 8, cy - 16, cx - 6 + draw + 8, cy, Shade(Snow, 6));
  c.Line(cx - 6 + draw + 8, cy, cx - 6 + 8, cy + 16, Shade(Snow, 6));
}

void Arrow(TCanvas& c, int cx, int cy, int length) {
  c.Line(cx - length / 2, cy, cx + length / 2, cy, Shade(Wood, 5));
  c.Line(cx - length / 2, cy + 1, cx + length / 2, cy + 1, Shade(Wood, 3));
  for (int k = 0; k < 3; ++k)
    c.Fill(cx - length / 2 - 3 + k, cy - 3 + k, 1, 8 - 2 * k, Shade(Steel, 6));
  c.Fill(cx + length / 2 - 1, cy - 1, 3, 4, Shade(Red, 5));
}

// Battle animation art, one kind per row of five cells.
void SlashCell(TCanvas& c, int x0, int y0, int s, int f) {
  // Each frame turns the arc by 0.55 radians, and the arc is about one radian wide, so successive
  // frames overlap.
  double start = -2.3 + f * 0.55;
  for (int k = 0; k < 18; ++k) {
    double a = start + k * 0.06;
    for (int r = s / 4; r < s * 9 / 20; ++r) {
      // Brightness peaks at 7/20 of the cell size and loses a shade for every three pixels away
      // from there; trailing spokes lose up to three more. With s = 96 and r = 33, the leading
      // spoke gets 7 and the hindmost 4.
      int level = 7 - std::abs(r - s * 7 / 20) / 3 - (17 - k) / 5;
      if (level < 2) continue;
      c.Set(x0 + s / 2 + static_cast<int>(r * std::cos(a)),
            y0 + s / 2 + static_cast<int>(r * std::sin(a)), Shade(Snow, level));
    }
  }
}

void BurstCell(TCanvas& c, int x0, int y0, int s, int f, TRamp ramp, uint32_t seed) {
  TRandom rng(seed + f);
  // The radius runs from 8 to 40 pixels at s = 96 and from 10 to 53 at s = 128. Both stay under
  // half a cell, so a burst does not reach its neighbours.
  int radius = s * (f + 1) / 12;
  for (int y = -radius; y <= radius; ++y)
    for (int x = -radius; x <= radius; ++x) {
      double d = std::hypot(x, y) / (radius + 0.5);
      if (d > 1) continue;
      // Cooling takes off one shade in frames 2 and 3 and two in frame 4, where about 40 percent
      // of the remaining pixels are also dropped so the burst breaks up.
      int level = static_cast<int>(7 - d * 6 + rng.Below(2)) - f / 2;
      if (level < 1 || (f == 4 && rng.Chance(40))) continue;
      c.Set(x0 + s / 2 + x, y0 + s / 2 + y, Shade(ramp, level));
    }
}

void SparkleCell(TCanvas& c, int x0, int y0, int s, int f, TRamp ramp) {
  for (int k = 0; k < 6; ++k) {
    // The stars stand 60 degrees apart; from frame to frame the ring turns by 0.3 radians, widens
    // by s / 16 and rises two pixels.
    double a = k * Pi / 3 + f * 0.3;
    int r = s / 6 + f * s / 16;
    int cx = x0 + s / 2 + static_cast<int>(r * std::cos(a)),
        cy = y0 + s / 2 + static_cast<int>(r * std::sin(a)) - f * 2;
    int arm = 2 + (k + f) % 3;
    c.Fill(cx - arm, cy, 2 * arm + 1, 1, Shade(ramp, 6));
    c.Fill(cx, cy - arm, 1, 2 * arm + 1, Shade(ramp, 6));
    c.Set(cx, cy, White);
  }
}

void BoltCell(TCanvas& c, int x0, int y0, int s, int f, uint32_t seed) {
  TRandom rng(seed + f * 31);
  int x = x0 + s / 2, y = y0;
  while (y < y0 + s - 2) {
    // The sideways drift is -4 to 4 pixels. The drop is at least 4, which is what ends the loop.
    int nx = x + rng.Below(9) - 4, ny = y + 4 + rng.Below(4);
    c.Line(x, y, nx, ny, Shade(Gold, 7 - f % 2));
    c.Line(x + 1, y, nx + 1, ny, Shade(Sky, 6));
    x = nx;
    y = ny;
  }
}

// Monsters, drawn at their own sizes with index 0 around them.
void Slime(TCanvas& c, TRamp r) {
  int w = c.Width, h = c.Height;
  // On the 48x40 canvas this covers x 3 to 45 and y 10 to 38, leaving see-through pixels on every
  // side for the outline.
  c.Ball(w / 2, h * 3 / 5, w / 2 - 3, h * 2 / 5 - 2, r);
  c.Ellipse(w / 2 - 5, h / 2, 2, 3, White);
  c.Ellipse(w / 2 + 5, h / 2, 2, 3, White);
  c.Ellipse(w / 2 - 5, h / 2 + 1, 1, 2, Outline);
  c.Ellipse(w / 2 + 5, h / 2 + 1, 1, 2, Outline);
  c.Fill(w / 2 - 3, h * 7 / 10, 7, 1, Shade(r, 1));
  c.Ellipse(w / 2 - 8, h / 2 - 6, 3, 2, Shade(r, 7));
  // The outline follows whatever has been drawn so far, so it has to be the last step.
  c.OutlineArea(0, 0, w, h);
}

void Bat(TCanvas& c) {
  int w = c.Width, h = c.Height;
  for (int s = -1; s <= 1; s += 2)
    for (int k = 0; k < 3; ++k) {
      int x = w / 2 + s * (8 + k * 7);
      c.Ellipse(x, h / 2 - 2 + k * 2, 6, 8 - k * 2, Shade(Purple, 2 + k));
    }
  c.Ball(w / 2, h / 2, 8, 9, Night, 1);
  c.Fill(w / 2 - 7, h / 2 - 12, 3, 5, Shade(Night, 3));
  c.Fill(w / 2 + 5, h / 2 - 12, 3, 5, Shade(Night, 3));
  c.Set(w / 2 - 3, h / 2 - 1, Shade(Red, 6));
  c.Set(w / 2 + 3, h / 2 - 1, Shade(Red, 6));
  c.Set(w / 2 - 2, h / 2 + 4, White);
  c.Set(w / 2 + 2, h / 2 + 4, White);
  c.OutlineArea(0, 0, w, h);
}

void Wolf(TCanvas& c) {
  // The coordinates here are fixed for a 96x64 canvas and do not scale with it, unlike those of
  // Slime and Bat.
  c.Ball(50, 36, 28, 14, Grey);         // body
  c.Ball(22, 26, 14, 12, Grey, 1);      // head
  c.Ball(10, 31, 8, 5, Grey, 1);        // snout
  c.Fill(18, 12, 5, 8, Shade(Grey, 4)); // ears
  c.Fill(27, 12, 5, 8, Shade(Grey, 3));
  c.Fill(3, 30, 3, 2, Outline);         // nose
  c.Fill(16, 23, 3, 2, Shade(Gold, 7)); // eye
  c.Line(6, 35, 16, 36, Outline);
  for (int k = 0; k < 4; ++k) c.Fill(30 + k * 13, 44, 6, 16, Shade(Grey, 3 - k % 2));
  for (int k = 0; k < 8; ++k) c.Line(76 + k / 2, 30 + k, 92, 20 + k * 2, Shade(Grey, 4));
  c.OutlineArea(0, 0, c.Width, c.Height);
}

void Golem(TCanvas& c) {
  c.Ball(64, 70, 34, 36, Stone);
  c.Ball(64, 28, 18, 16, Stone, 1);
  c.Ball(24, 70, 12, 22, Stone);
  c.Ball(104, 70, 12, 22, Stone, -1);
  c.Ball(22, 98, 12, 10, Stone);
  c.Ball(106, 98, 12, 10, Stone, -1);
  c.Fill(40, 100, 18, 24, Shade(Stone, 3));
  c.Fill(70, 100, 18, 24, Shade(Stone, 2));
  // Eyes that burn red: a dark rim, a hot core and a spark in each.
  for (int x : {54, 68}) {
    c.Fill(x - 1, 23, 8, 6, Shade(Red, 1));
    c.Fill(x, 24, 6, 4, Shade(Red, 6));
    c.Fill(x + 1, 25, 3, 2, Shade(Orange, 7));
  }
  TRandom rng(404);
  for (int k = 0; k < 14; ++k) {
    // The cracks start at x 40 to 87 and y 50 to 89, which lies within the body ball; the fixed
    // seed keeps them in place from run to run.
    int x = 40 + rng.Below(48), y = 50 + rng.Below(40);
    c.Line(x, y, x + rng.Below(9) - 4, y + 6, Shade(Stone, 1));
  }
  for (int k = 0; k < 6; ++k) c.Fill(50 + k * 5, 58 + (k % 2) * 4, 3, 3, Shade(Moss, 4));
  c.OutlineArea(0, 0, c.Width, c.Height);
}

} // namespace

TCanvas DrawBattleWeapon() {
  // Rows: sword, axe, bow, arrow; three cells each as the swing goes on.
  TCanvas c(192, 256);
  for (int k = 0; k < 3; ++k) {
    int x = 64 * k;
    // The angle swings from left of upright (-2.07) through -1.17 to nearly level on the right
    // (-0.27).
    Blade(c, x + 32, 32, -Pi / 2 - 0.5 + k * 0.9, 26, Steel, Wood);
    Axe(c, x + 32, 96, -Pi / 2 - 0.5 + k * 0.9);
    Bow(c, x + 28, 160, 2 + k * 5);
    Arrow(c, x + 32, 224, 24);
    // Outlining cell by cell keeps one cell's outline from spilling into the next.
    for (int r = 0; r < 4; ++r) c.OutlineArea(x, 64 * r, 64, 64);
  }
  return c;
}

TCanvas DrawBattleAnimation(int s) {
  TCanvas c(5 * s, 5 * s);
  for (int f = 0; f < 5; ++f) {
    // Columns are frames and rows are effects. The two bursts add f to seeds 7 and 13, giving 7 to
    // 11 and 13 to 17, so no two burst cells share their noise.
    SlashCell(c, f * s, 0, s, f);
    BurstCell(c, f * s, s, s, f, Orange, 7);
    SparkleCell(c, f * s, 2 * s, s, f, Leaf);
    BoltCell(c, f * s, 3 * s, s, f, 9);
    BurstCell(c, f * s, 4 * s, s, f, Water, 13);
  }
  return c;
}

// Kinds 0 and 1 differ only in their ramp. Any kind outside 0 to 3, negative ones included, gives
// the golem.
TCanvas DrawMonster(int kind) {
  switch (kind) {
  case 0: {
    TCanvas c(48, 40);
    Slime(c, Water);
    return c;
  }
  case 1: {
    TCanvas c(48, 40);
    Slime(c, Red);
    return c;
  }
  case 2: {
    TCanvas c(64, 48);
    Bat(c);
    return c;
  }
  case 3: {
    TCanvas c(96, 64);
    Wolf(c);
    return c;
  }
  default: {
    TCanvas c(128, 128);
    Golem(c);
    return c;
  }
  }
}
