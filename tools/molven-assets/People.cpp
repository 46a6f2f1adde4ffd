// People: the walking character sets (24x32 cells), the faces (48x48) and the side-view battle
// poses (48x48), all drawn from one description per person.
#include "Art.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

enum THair { Short, Long, Bald, Helmet, Hat, Bun };

struct TPerson {
  TRamp Skin, Hair, Tunic, Legs, Accent;
  THair Style;
  bool Robe;
  bool Beard;
};

const TPerson People[16] = {
    {Skin, HairBrown, Water, Navy, Gold, Short, false, false},  // the hero
    {Skin, Blond, Pink, Purple, Snow, Long, false, false},      // the healer
    {Tan, Night, Purple, Purple, Gold, Hat, true, false},       // the mage
    {Skin, Grey, Wood, Wood, Gold, Bald, true, true},           // the elder
    {Skin, HairBrown, Steel, Stone, Red, Helmet, false, false}, // the guard
    {Tan, HairBrown, Leaf, Wood, Sand, Short, false, true},     // the merchant
    {Skin, Red, Orange, Wood, Snow, Bun, true, false},          // the innkeeper
    {Skin, Blond, Teal, Water, Gold, Short, false, false},      // the child
    {Tan, Night, Red, Navy, Gold, Long, false, false},          // a dancer
    {Skin, Snow, Snow, Steel, Gold, Hat, true, true},           // a priest
    {Skin, HairBrown, Moss, Moss, Wood, Short, false, false},   // a farmer
    {Tan, Grey, Navy, Navy, Steel, Bun, true, false},           // an old woman
    {Skin, Orange, Brick, Wood, Gold, Helmet, false, false},    // a soldier
    {Skin, Blond, Gold, Wood, Red, Long, true, false},          // a noble
    {Tan, Night, Grey, Stone, Teal, Short, false, true},        // a sailor
    {Skin, Purple, Night, Night, Purple, Hat, true, false},     // a witch
};

// One walking cell: d 0 up (back), 1 right, 2 down (front), 3 left; p 0, 1, 2 walking frames.
void WalkCell(TCanvas& c, int x0, int y0, const TPerson& who, int d, int p) {
  bool mirror = d == 3;
  int side = d == 1 || d == 3;
  int step = p == 0 ? -1 : p == 2 ? 1 : 0;
  int lift = step != 0 ? 1 : 0;
  TCanvas cell(24, 32);
  int top = 2 + lift; // walking frames bob one pixel down
  // legs
  if (!who.Robe) {
    if (side) {
      cell.Fill(10 + 2 * step, top + 22, 3, 7 - lift, Shade(who.Legs, 3));
      cell.Fill(11 - 2 * step, top + 22, 3, 7 - lift, Shade(who.Legs, 2));
      cell.Fill(10 + 2 * step, top + 28 - lift, 4, 1, Shade(Wood, 1));
    } else {
      cell.Fill(8, top + 22, 3, 7 - (step < 0 ? 2 : 0), Shade(who.Legs, 3));
      cell.Fill(13, top + 22, 3, 7 - (step > 0 ? 2 : 0), Shade(who.Legs, 3));
      cell.Fill(8, top + 28 - (step < 0 ? 2 : 0), 3, 1, Shade(Wood, 1));
      cell.Fill(13, top + 28 - (step > 0 ? 2 : 0), 3, 1, Shade(Wood, 1));
    }
  }
  // body
  int bodyBottom = who.Robe ? top + 28 : top + 22;
  for (int y = top + 14; y <= bodyBottom; ++y) {
    int half = side ? 3 : 4;
    if (who.Robe) half += (y - top - 14) / 4;
    int x = 12 - half;
    for (int i = 0; i < 2 * half; ++i) {
      int l = i < half / 2 + 1 ? 5 : i > 2 * half - 3 ? 2 : 4;
      cell.Set(x + i, y, Shade(who.Tunic, l));
    }
  }
  if (who.Robe && side) cell.Fill(10 + 2 * step, top + 28, 4, 1, Shade(Wood, 1));
  if (who.Robe && !side) {
    cell.Fill(9, top + 29, 2, 1, Shade(Wood, 1));
    cell.Fill(13, top + 29, 2, 1, Shade(Wood, 1));
  }
  cell.Fill(12 - (side ? 3 : 4), top + 19, side ? 6 : 8, 1, Shade(who.Accent, 4));
  // arms
  if (side) {
    cell.Fill(11 - step, top + 15, 2, 6, Shade(who.Tunic, 3));
    cell.Fill(11 - 2 * step, top + 21, 2, 2, Shade(who.Skin, 5));
  } else {
    cell.Fill(6, top + 15 + (step > 0), 2, 6, Shade(who.Tunic, 4));
    cell.Fill(16, top + 15 + (step < 0), 2, 6, Shade(who.Tunic, 3));
    cell.Fill(6, top + 21 + (step > 0), 2, 2, Shade(who.Skin, 5));
    cell.Fill(16, top + 21 + (step < 0), 2, 2, Shade(who.Skin, 5));
  }
  // head
  int hx = 12, hy = top + 8;
  cell.Ball(hx, hy, 6, 6, who.Skin, 1);
  // Hair follows the round of the head: lit on the crown, darker toward its edges.
  auto hair = [&](int x, int y) {
    int level = y <= hy - 5 ? 5 : y <= hy - 2 ? 4 : 3;
    if (y == hy - 5 && x == hx - 2 + (side ? 1 : 0)) level = 6;
    cell.Set(x, y, Shade(who.Hair, level));
  };
  auto onHead = [&](int x, int y) {
    double dx = x - hx, dy = y - (hy - 0.5);
    return dx * dx / 49.0 + dy * dy / 52.0 <= 1.0;
  };
  if (who.Style != Bald && who.Style != Helmet) {
    for (int y = hy - 8; y <= hy + 10; ++y)
      for (int x = hx - 8; x <= hx + 8; ++x) {
        bool head = onHead(x, y), covered = false;
        if (d == 0)
          covered = head && y <= hy + 4;
        else if (side)
          covered = head && (y <= hy - 2 - (x > hx + 2 && (x & 1)) || (x <= hx - 1 && y <= hy + 3));
        else
          covered = head && (y <= hy - 2 - ((x + 1) % 3 == 0 && std::abs(x - hx) < 4) ||
                             (std::abs(x - hx) >= 5 && y <= hy + 2));
        if (who.Style == Long) {
          if (d == 0)
            covered |= std::abs(x - hx) <= 6 && y > hy && y <= hy + 9 - (std::abs(x - hx) > 4);
          else if (side)
            covered |= x >= hx - 7 && x <= hx - 3 && y > hy && y <= hy + 9;
          else
            covered |= std::abs(x - hx) >= 5 && std::abs(x - hx) <= 7 && y > hy && y <= hy + 9;
        }
        if (covered) hair(x, y);
      }
    if (who.Style == Bun) cell.Ball(hx - (side ? 4 : 0), hy - 7, 3, 2, who.Hair);
  }
  if (who.Style == Helmet) {
    for (int j = -7; j <= -1; ++j)
      for (int i = -7; i <= 7; ++i)
        if (i * i + j * j * 1.4 < 52) cell.Set(hx + i, hy + j, Shade(Steel, j < -4 ? 6 : 4));
    cell.Fill(hx - 7, hy - 1, 15, 1, Shade(who.Accent, 4));
  }
  if (who.Style == Hat) {
    for (int j = 0; j < 9; ++j)
      cell.Fill(hx - j / 2 - (side ? 2 * (j < 3) : 0), hy - 13 + j, 1 + j, 1,
                Shade(who.Hair, 3 + (j % 3 == 0)));
    cell.Fill(hx - 8, hy - 4, 17, 2, Shade(who.Hair, 2));
  }
  if (who.Style == Bald)
    for (int y = hy - 1; y <= hy + 1; ++y)
      for (int x : {hx - 6, hx - 5, hx + 5, hx + 6}) hair(x, y);
  // face
  if (d == 2) {
    cell.Fill(hx - 3, hy + 1, 1, 2, Outline);
    cell.Fill(hx + 2, hy + 1, 1, 2, Outline);
    cell.Set(hx - 4, hy + 3, Shade(Pink, 5));
    cell.Set(hx + 3, hy + 3, Shade(Pink, 5));
    if (who.Beard) cell.Ellipse(hx, hy + 5, 4, 2, Shade(who.Hair, 5));
  } else if (side) {
    cell.Fill(hx + 3, hy + 1, 1, 2, Outline);
    if (who.Beard) cell.Ellipse(hx + 2, hy + 5, 3, 2, Shade(who.Hair, 5));
  }
  cell.OutlineArea(0, 0, 24, 32);
  c.Blit(cell, 0, 0, 24, 32, x0, y0, false, mirror);
}

// Objects that events show: chests opening, a door opening, a shining orb, a signpost.
void ObjectColumn(TCanvas& c, int bx, int by, int kind) {
  for (int p = 0; p < 3; ++p)
    for (int d = 0; d < 4; ++d) {
      TCanvas cell(24, 32);
      int stage = d; // rows are the four stages of the animation
      switch (kind) {
      case 0:
      case 1: { // chest: closed, opening, open, open and empty
        TRamp body = kind == 0 ? Wood : Red;
        cell.Fill(4, 18, 16, 11, Shade(body, 3));
        cell.Fill(4, 18, 16, 1, Shade(body, 5));
        cell.Fill(11, 18, 2, 11, Shade(Gold, 5));
        cell.Fill(4, 23, 16, 1, Shade(Gold, 4));
        int lid = stage == 0 ? 0 : stage == 1 ? 3 : 6;
        cell.Fill(4, 13 - lid, 16, 5, Shade(body, 4));
        cell.Fill(4, 13 - lid, 16, 1, Shade(body, 6));
        cell.Fill(11, 13 - lid, 2, 5, Shade(Gold, 6));
        if (stage >= 1) cell.Fill(5, 18, 14, 2, Outline);
        if (stage == 2 && p == 1) cell.Set(12, 16, White);
        break;
      }
      case 2: { // door: closed to open
        cell.Fill(2, 2, 20, 28, Shade(Stone, 2));
        cell.Fill(4, 4, 16, 26, Black);
        int open = stage * 5;
        cell.Fill(4, 4, 16 - open, 26, Shade(Wood, 3));
        for (int i = 6; i < 20 - open; i += 4) cell.Fill(i, 4, 1, 26, Shade(Wood, 2));
        if (stage < 3) cell.Set(16 - open, 18, Shade(Gold, 6));
        break;
      }
      case 3: { // orb glowing in three strengths
        cell.Ball(12, 18, 7, 7, p == 1 ? Sky : Water, stage == 0 ? 0 : 1);
        cell.Set(9, 15, White);
        cell.Fill(8, 26, 8, 3, Shade(Gold, 4));
        break;
      }
      }
      cell.OutlineArea(0, 0, 24, 32);
      c.Blit(cell, 0, 0, 24, 32, bx + 24 * p, by + 32 * d);
    }
}

// A rowing boat seen from above, its bow toward the direction of the row; the three patterns
// bob it on the water by a pixel.
void BoatColumn(TCanvas& c, int bx, int by) {
  for (int p = 0; p < 3; ++p)
    for (int d = 0; d < 4; ++d) {
      TCanvas cell(24, 32);
      const int bob = p == 1 ? 1 : 0;
      const bool across = d == 1 || d == 3;
      // Hull, rim and thwarts in the cell's long axis; the bow is the narrow end.
      if (across) {
        cell.Fill(2, 15 + bob, 20, 12, Shade(Wood, 2));
        cell.Fill(3, 16 + bob, 18, 10, Shade(Wood, 4));
        cell.Fill(5, 18 + bob, 14, 6, Shade(Wood, 3));
        for (int x = 8; x < 18; x += 5) cell.Fill(x, 17 + bob, 2, 8, Shade(Wood, 5));
        const int bow = d == 1 ? 21 : 1;
        cell.Fill(bow, 18 + bob, 2, 6, Shade(Wood, 2));
        cell.Fill(d == 1 ? 2 : 20, 16 + bob, 2, 10, Shade(Wood, 1));
        cell.Fill(0, 27 + bob, 24, 1, Shade(Water, 6));
      } else {
        cell.Fill(5, 6 + bob, 14, 24, Shade(Wood, 2));
        cell.Fill(6, 7 + bob, 12, 22, Shade(Wood, 4));
        cell.Fill(8, 9 + bob, 8, 18, Shade(Wood, 3));
        for (int y = 12; y < 26; y += 6) cell.Fill(7, y + bob, 10, 2, Shade(Wood, 5));
        const int bow = d == 0 ? 5 : 28;
        cell.Fill(9, bow + bob, 6, 2, Shade(Wood, 1));
        cell.Fill(3, 29 + bob, 18, 1, Shade(Water, 6));
      }
      cell.OutlineArea(0, 0, 24, 32);
      c.Blit(cell, 0, 0, 24, 32, bx + 24 * p, by + 32 * d);
    }
}

// One 48x48 face; mood 0 calm, 1 smiling.
void Face(TCanvas& c, int x0, int y0, const TPerson& who, int mood) {
  TCanvas f(48, 48);
  // Backdrop: a soft vignette in the person's accent colour.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      double r = std::hypot(x - 24, y - 20) / 34.0;
      f.Set(x, y, Shade(who.Accent == Snow ? Sky : who.Accent, 4 - static_cast<int>(r * 3)));
    }
  f.Ball(24, 50, 20, 12, who.Tunic);
  f.Fill(20, 34, 8, 6, Shade(who.Skin, 3));
  f.Ball(24, 24, 12, 14, who.Skin, 1);
  auto hairBlock = [&](int x, int y, int w, int h) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        f.Set(x + i, y + j, Shade(who.Hair, 4 + ((i + 2 * j) % 5 == 0) - (j > h - 2)));
  };
  switch (who.Style) {
  case Short:
    hairBlock(11, 8, 26, 8);
    hairBlock(11, 14, 4, 8);
    hairBlock(33, 14, 4, 8);
    break;
  case Long:
    hairBlock(11, 8, 26, 8);
    hairBlock(9, 14, 6, 26);
    hairBlock(33, 14, 6, 26);
    break;
  case Bun:
    hairBlock(11, 8, 26, 7);
    f.Ball(24, 7, 7, 5, who.Hair);
    break;
  case Bald:
    hairBlock(11, 20, 3, 8);
    hairBlock(34, 20, 3, 8);
    break;
  case Helmet:
    for (int j = 0; j < 14; ++j)
      f.Fill(11 + (j < 4 ? 4 - j : 0), 4 + j, 26 - 2 * (j < 4 ? 4 - j : 0), 1,
             Shade(Steel, j < 6 ? 6 : 4));
    f.Fill(10, 17, 28, 2, Shade(who.Accent, 4));
    break;
  case Hat:
    for (int j = 0; j < 14; ++j)
      f.Fill(24 - j, 1 + j, 2 * j + 1, 1, Shade(who.Hair, 3 + (j % 4 == 0)));
    f.Fill(6, 14, 36, 3, Shade(who.Hair, 2));
    break;
  }
  // eyes, brows, nose, mouth
  for (int s = -1; s <= 1; s += 2) {
    int ex = 24 + 6 * s;
    f.Fill(ex - 2, 23, 5, 4, White);
    f.Fill(ex - 1, 23, 3, 4, Shade(who.Hair == Grey || who.Hair == Snow ? Water : who.Hair, 2));
    f.Set(ex, 24, White);
    f.Fill(ex - 2, 20 - (mood == 1), 5, 1, Shade(who.Hair, 2));
  }
  f.Set(24, 28, Shade(who.Skin, 3));
  f.Set(24, 29, Shade(who.Skin, 3));
  if (mood == 1) {
    f.Fill(21, 32, 7, 1, Shade(Red, 3));
    f.Set(20, 31, Shade(Red, 3));
    f.Set(28, 31, Shade(Red, 3));
  } else {
    f.Fill(22, 32, 5, 1, Shade(Red, 3));
  }
  f.Set(17, 29, Shade(Pink, 5));
  f.Set(31, 29, Shade(Pink, 5));
  if (who.Beard) {
    f.Ellipse(24, 35, 8, 4, Shade(who.Hair, 5));
    f.Fill(21, 32, 7, 1, Shade(who.Hair, 3));
  }
  c.Blit(f, 0, 0, 48, 48, x0, y0);
  c.Frame(x0, y0, 48, 48, Outline);
}

// A side-view battle figure facing left, 48x48. The pose sets the limbs.
struct TPose {
  int Lean;     // body offset in x (negative: toward the enemy)
  int ArmAngle; // degrees of the front arm from straight down, toward the enemy
  int Legs;     // stride
  bool Lying;
  bool Shield;
  bool Glow;
  bool Held; // holds a potion up
};

// What a battler holds in the front hand.
enum TBattleWeapon { Unarmed, Sword, Staff, Axe };

void BattleCell(TCanvas& c, int x0, int y0, const TPerson& who, const TPose& pose,
                TBattleWeapon weapon) {
  TCanvas f(48, 48);
  if (pose.Lying) {
    f.Fill(8, 38, 24, 6, Shade(who.Tunic, 3));
    f.Fill(30, 39, 10, 4, Shade(who.Legs, 3));
    f.Ball(8, 38, 5, 5, who.Skin);
    f.Fill(3, 33, 8, 4, who.Style == Helmet ? Shade(Steel, 5) : Shade(who.Hair, 4));
  } else {
    int bx = 26 + pose.Lean;
    // legs
    f.Fill(bx - 3 - pose.Legs, 32, 4, 12, Shade(who.Legs, 3));
    f.Fill(bx + 1 + pose.Legs, 32, 4, 12, Shade(who.Legs, 2));
    f.Fill(bx - 4 - pose.Legs, 43, 6, 2, Shade(Wood, 1));
    f.Fill(bx + 1 + pose.Legs, 43, 6, 2, Shade(Wood, 1));
    // back arm
    f.Fill(bx + 4, 21, 3, 9, Shade(who.Tunic, 2));
    // body
    for (int y = 18; y <= (who.Robe ? 40 : 33); ++y) {
      int half = 5 + (who.Robe ? (y - 18) / 5 : 0);
      for (int i = -half; i < half; ++i)
        f.Set(bx + i, y, Shade(who.Tunic, i < -half + 3 ? 5 : i > half - 3 ? 2 : 4));
    }
    f.Fill(bx - 5, 28, 10, 2, Shade(who.Accent, 4));
    // head
    f.Ball(bx - 1, 12, 7, 7, who.Skin, 1);
    if (who.Style == Helmet) {
      // A round steel cap over the brow with a guard down the neck, its rim in the accent.
      for (int j = 0; j < 6; ++j) {
        const int half = j == 0 ? 4 : j == 1 ? 6 : 7;
        f.Fill(bx - 1 - half, 3 + j, 2 * half + 1, 1, Shade(Steel, j < 2 ? 6 : j < 4 ? 5 : 4));
      }
      f.Fill(bx + 3, 9, 5, 8, Shade(Steel, 3));
      f.Fill(bx - 8, 8, 16, 1, Shade(who.Accent, 4));
    } else {
      for (int j = 0; j < 5; ++j) f.Fill(bx - 7, 5 + j, 15, 1, Shade(who.Hair, 4 + (j % 2)));
      f.Fill(bx + 2, 9, 6, 8, Shade(who.Hair, 4));
    }
    if (who.Style == Long) f.Fill(bx + 3, 12, 5, 12, Shade(who.Hair, 4));
    if (who.Style == Hat)
      for (int j = 0; j < 9; ++j)
        f.Fill(bx - 1 - j / 2 + 2, j, j + 1, 1, Shade(who.Hair, 3)),
            f.Fill(bx - 9, 6, 18, 2, Shade(who.Hair, 2));
    f.Fill(bx - 5, 11, 2, 2, Outline);
    // front arm: a line of 3-pixel width at the given angle
    double a = pose.ArmAngle * 3.14159265 / 180.0;
    int sx = bx - 2, sy = 20;
    int ex = sx - static_cast<int>(std::lround(std::sin(a) * 10));
    int ey = sy + static_cast<int>(std::lround(std::cos(a) * 10));
    for (int w = -1; w <= 1; ++w) f.Line(sx + w, sy, ex + w, ey, Shade(who.Tunic, 4));
    f.Ellipse(ex, ey, 1, 1, Shade(who.Skin, 5));
    // The held thing continues the arm: its far end at a distance along the arm's line.
    auto along = [&](int d) {
      return std::pair<int, int>{ex - static_cast<int>(std::lround(std::sin(a) * d)),
                                 ey + static_cast<int>(std::lround(std::cos(a) * d))};
    };
    if (!pose.Held && !pose.Glow) {
      if (weapon == Sword) {
        auto [tx, ty] = along(12);
        f.Line(ex, ey, tx, ty, Shade(Steel, 6));
        f.Line(ex + 1, ey, tx + 1, ty, Shade(Steel, 4));
      } else if (weapon == Staff) {
        // A long staff held near its middle, a green stone at its upper end.
        auto [bx0, by0] = along(-10);
        auto [tx, ty] = along(10);
        f.Line(bx0, by0, tx, ty, Shade(Wood, 5));
        f.Line(bx0 + 1, by0, tx + 1, ty, Shade(Wood, 3));
        if (by0 < ty) std::swap(bx0, tx), std::swap(by0, ty);
        f.Ball(tx, ty, 2, 2, Leaf, 1);
      } else if (weapon == Axe) {
        // A short haft and a broad head, its edge toward the enemy.
        auto [tx, ty] = along(12);
        f.Line(ex, ey, tx, ty, Shade(Wood, 4));
        f.Line(ex + 1, ey, tx + 1, ty, Shade(Wood, 2));
        // The head: a wedge off the haft's end, widening to its bright edge.
        auto [hx, hy] = along(10);
        for (int k = 0; k < 6; ++k)
          f.Fill(hx - 1 - k, hy - 1 - k / 2, 1, 3 + k, Shade(Steel, k == 5 ? 7 : 4 + k / 2));
      }
    }
    if (pose.Held) {
      f.Ball(ex, ey - 4, 3, 3, Red, 1);
      f.Set(ex - 1, ey - 5, White);
    }
    if (pose.Shield) f.Ball(bx - 7, 26, 4, 7, Steel), f.Set(bx - 8, 24, White);
  }
  f.OutlineArea(0, 0, 48, 48);
  if (pose.Glow)
    for (int k = 0; k < 12; ++k) {
      double a = k * 3.14159265 / 6;
      f.Set(24 + static_cast<int>(20 * std::cos(a)), 24 + static_cast<int>(20 * std::sin(a)),
            Shade(Gold, 7));
    }
  c.Blit(f, 0, 0, 48, 48, x0, y0, true);
}

} // namespace

TCanvas DrawCharSet(int variant) {
  TCanvas c(288, 256);
  if (variant == 3) {
    BoatColumn(c, 0, 0);
    return c;
  }
  for (int k = 0; k < 8; ++k) {
    int bx = (k % 4) * 72, by = (k / 4) * 128;
    if (variant == 2) {
      if (k < 4)
        ObjectColumn(c, bx, by, k);
      else
        for (int d = 0; d < 4; ++d)
          for (int p = 0; p < 3; ++p) WalkCell(c, bx + 24 * p, by + 32 * d, People[8 + k], d, p);
      continue;
    }
    for (int d = 0; d < 4; ++d)
      for (int p = 0; p < 3; ++p)
        WalkCell(c, bx + 24 * p, by + 32 * d, People[8 * variant + k], d, p);
  }
  return c;
}

TCanvas DrawFaceSet() {
  TCanvas c(192, 192);
  for (int i = 0; i < 16; ++i) Face(c, (i % 4) * 48, (i / 4) * 48, People[i % 8], i / 8);
  return c;
}

TCanvas DrawBattleCharSet(int hero) {
  // Rows: idle, right hand, left hand, skill, dead, damage, condition, defend, walk left,
  // walk right, victory, item; three cells each. Each hero in the colours of their walking
  // figure, with what they fight with: the wanderer's sword, the mage's bare hands, the
  // healer's staff and the guard's axe.
  static const struct {
    int Person;
    TBattleWeapon Weapon;
  } heroes[4] = {{0, Sword}, {2, Unarmed}, {1, Staff}, {4, Axe}};
  const TPerson& who = People[heroes[hero].Person];
  const TBattleWeapon weapon = heroes[hero].Weapon;
  TCanvas c(144, 48 * 12);
  for (int row = 0; row < 12; ++row)
    for (int k = 0; k < 3; ++k) {
      TPose pose{0, 10, 2, false, false, false, false};
      switch (row) {
      case 0:
        pose.Lean = k == 1 ? 1 : 0;
        break;
      case 1:
        pose.ArmAngle = 170 - 60 * k;
        pose.Lean = -2 * k;
        pose.Legs = 3;
        break;
      case 2:
        pose.ArmAngle = 150 - 50 * k;
        pose.Lean = -2 * k;
        pose.Legs = 4;
        break;
      case 3:
        pose.ArmAngle = 160;
        pose.Glow = k != 0;
        break;
      case 4:
        pose.Lying = true;
        break;
      case 5:
        pose.Lean = 3 + k;
        pose.ArmAngle = -20;
        break;
      case 6:
        pose.Lean = 2;
        pose.ArmAngle = 0;
        pose.Legs = 1;
        break;
      case 7:
        pose.Shield = true;
        pose.ArmAngle = 60;
        break;
      case 8:
      case 9:
        pose.Legs = k == 1 ? 0 : (k == 0 ? 4 : -4);
        pose.ArmAngle = 20 * (k - 1) + 10;
        break;
      case 10:
        pose.ArmAngle = 170 + (k == 1 ? 5 : 0);
        break;
      case 11:
        pose.ArmAngle = 150;
        pose.Held = true;
        break;
      }
      BattleCell(c, 48 * k, 48 * row, who, pose, weapon);
      if (row == 9) { // walking away: the same figure turned around
        TCanvas cell(48, 48);
        cell.Blit(c, 48 * k, 48 * row, 48, 48, 0, 0);
        c.Blit(cell, 0, 0, 48, 48, 48 * k, 48 * row, false, true);
      }
    }
  return c;
}
