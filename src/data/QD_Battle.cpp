/*
 * Describes the chunks of the battle settings and computes where the automatic layout places
 * heroes and monsters. The position methods bound n and k, get a spread from the terrain or
 * formation, read a fraction from a table and turn it into pixels with Across or Down. The
 * condition picks the table for y and the side of the screen for x. Both coordinates of a battler
 * need the same condition, formation, terrain, n and k to belong together.
 */
#include "data/QD_Battle.h"

#include "data/DataBaseObj.h"

#include <algorithm>
#include <cmath>

namespace {

// Row n - 1 holds the places k = 0..n - 1 of n battlers, as the decimal fractions shown (0.33,
// not a third).
using TLayoutTable = double[8][8];

// Used for every x fraction, and for the heroes' y unless the party surrounds. Short rows are
// filled up with 0, which is not read because k stays below n.
const TLayoutTable T1 = {
    {0.5},
    {0, 1},
    {0, 0.5, 1},
    {0, 0.33, 0.66, 1},
    {0, 0.25, 0.5, 0.75, 1},
    {0, 0, 0.5, 0.5, 1, 1},
    {0, 0.25, 0.33, 0.5, 0.66, 0.75, 1},
    {0, 0, 0.33, 0.33, 0.66, 0.66, 1, 1},
};

// Used for y when battlers alternate between the two sides. With n = 4, places 0 and 1 share 0 and
// places 2 and 3 share 1, so each pair stands level on opposite sides.
const TLayoutTable T2 = {
    {0.5},
    {0.5, 0.5},
    {0, 0.5, 1},
    {0, 0, 1, 1},
    {0, 0.33, 0.5, 0.66, 1},
    {0, 0, 0.5, 0.5, 1, 1},
    {0, 0.25, 0.33, 0.5, 0.66, 0.75, 1},
    {0, 0, 0.33, 0.33, 0.66, 0.66, 1, 1},
};

// Used for the monsters' y unless the party is surrounded. The order jumps, so neighbours in k
// stand apart: n = 4 gives 0, 0.75, 0.25, 1.
const TLayoutTable T3 = {
    {0.5},
    {0, 1},
    {0, 1, 0.5},
    {0, 0.75, 0.25, 1},
    {0, 0.5, 1, 0.25, 0.75},
    {0, 0.4, 0.8, 0.2, 0.6, 1},
    {0, 0.33, 0.66, 1, 0.25, 0.5, 1},
    {0, 0.28, 0.56, 0.84, 0.14, 0.42, 0.7, 0.98},
};

// Brings n into 1..8 and k into 0..n - 1, so nothing reads past the tables.
void Bound(int& n, int& k) {
  // n comes first because k's limit depends on it: n = 0, k = 5 become 1 and 0.
  n = std::clamp(n, 1, 8);
  k = std::clamp(k, 0, n - 1);
}

struct TSpread {
  double Width; // thousandths of a pixel
  int Top;
  double Angle; // milliradians
};

// A terrain found in the database replaces the formation's spread completely; the formation counts
// only without one.
TSpread GetSpread(int formation, int terrain) {
  const TQorGroundItem* ground = terrain > 0 ? DBGround->FindItem(terrain) : nullptr;
  if (ground != nullptr)
    return {static_cast<double>(ground->LayoutWidth), ground->LayoutTop,
            static_cast<double>(ground->LayoutAngle)};
  // 24 pixels across and, at t = 1, 23 down from 132; the other spread is 16 across and 45 down
  // from 112.
  if (formation == WideFormation) return {24000, 132, 196};
  return {16000, 112, 392};
}

// The horizontal offset: Trunc((1 - t) * W / 1000).
int Across(const TSpread& s, double t) {
  // Falls as t grows: width 16000 gives 16 at t = 0, 10 at 0.33 (10.72 cut) and 0 at 1.
  return static_cast<int>(std::trunc((1 - t) * s.Width / 1000));
}

// The bottom edge: Y0 + Trunc(Sin(A / 1000) * 120 * t), wrapping like 32-bit arithmetic for
// a top at the ends of its range.
int Down(const TSpread& s, double t) {
  int64_t g = static_cast<int64_t>(std::trunc(std::sin(s.Angle / 1000) * 120 * t));
  return static_cast<int>(s.Top + g);
}

} // namespace

void TQorBattle::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 2:
    d.InitInteger(&AutoLayout, 0, "AutoLayout");
    break;
  case 4:
    d.InitInteger(&DefeatContinues, 0, "DefeatContinues");
    break;
  case 6:
    d.InitInteger(&Chunk6, 0, nullptr);
    break;
  case 7:
    d.InitInteger(&Layout, 0, "Layout");
    break;
  case 9:
    d.InitBoolean(&Chunk9, 1, nullptr);
    break;
  case 10:
    d.InitData(&Commands, "Commands");
    break;
  case 15:
    // The same field as chunk 4 under its second id: read, the later chunk wins; written, both.
    d.InitInteger(&DefeatContinues, 0, "DefeatContinues");
    break;
  case 16:
    d.InitInteger(&DefeatCommonEvent, 1, "DefeatCommonEvent");
    break;
  case 20:
    d.InitInteger(&SmallWindows, 0, "SmallWindows");
    break;
  case 24:
    d.InitBoolean(&TranslucentWindows, 0, "TranslucentWindows");
    break;
  case 25:
    d.InitBoolean(&DefeatTransfer, 0, "DefeatTransfer");
    break;
  case 26:
    d.InitInteger(&DefeatMap, 1, "DefeatMap");
    break;
  case 27:
    d.InitInteger(&DefeatX, 0, "DefeatX");
    break;
  case 28:
    d.InitInteger(&DefeatY, 0, "DefeatY");
    break;
  case 29:
    d.InitInteger(&DefeatDirection, 0, "DefeatDirection");
    break;
  }
}

void TQorBattle::Clear() {
  AutoLayout = 0;
  DefeatContinues = 0;
  Chunk6 = 0;
  Layout = 0;
  Chunk9 = 1;
  Commands.Reset(1);
  DefeatCommonEvent = 1;
  SmallWindows = 0;
  TranslucentWindows = 0;
  DefeatTransfer = 0;
  DefeatMap = 1;
  DefeatX = DefeatY = 0;
  DefeatDirection = 0;
}

// Heroes stand on the right by default. With n = 1 and the 16000 spread f is 8, so the front row
// is at 264 and the back row at 288. A back attack moves them left, to 32 and 56, which swaps the
// row nearer the middle.
int TQorBattle::GetHeroBattleX(int condition, int formation, int terrain, int n, int k,
                               int rowOffset) const {
  Bound(n, k);
  int f = Across(GetSpread(formation, terrain), T1[n - 1][k]);
  switch (condition) {
  case bcBackAttack:
    return f + 48 - rowOffset;
  case bcPartySurrounds:
    return k % 2 == 0 ? 320 - (f + 24 + rowOffset) : f + 24 + rowOffset;
  case bcPartySurrounded:
    // The spread and k play no part here; only y separates heroes of the same row.
    return 172 - rowOffset;
  default:
    return 320 - (f + 24 + rowOffset);
  }
}

int TQorBattle::GetHeroBattleY(int condition, int formation, int terrain, int n, int k) const {
  Bound(n, k);
  return Down(GetSpread(formation, terrain), (condition == bcPartySurrounds ? T2 : T1)[n - 1][k]);
}

int TQorBattle::GetMonsterFacing(int condition, int k) const {
  switch (condition) {
  case bcPartyFirst:
  case bcBackAttack:
  case bcPartySurrounds:
    return 1;
  case bcPartySurrounded:
    // Even k gives 1 and odd k 0, in step with GetMonsterBattleX, which puts even k on the right.
    return (k + 1) & 1;
  default:
    return 0;
  }
}

int TQorBattle::GetMonsterBattleX(int condition, int formation, int terrain, int n, int k,
                                  int halfWidth) const {
  Bound(n, k);
  int f = Across(GetSpread(formation, terrain), T1[n - 1][k]);
  switch (condition) {
  case bcBackAttack:
    return 320 - (f + halfWidth);
  case bcPartySurrounds:
    // Two fixed columns, 16 pixels either side of the middle at 160; f and halfWidth do not count.
    return k % 2 == 0 ? 144 : 176;
  case bcPartySurrounded:
    return k % 2 == 0 ? 320 - (f + 16 + halfWidth) : f + 16 + halfWidth;
  default:
    return f + halfWidth;
  }
}

int TQorBattle::GetMonsterBattleY(int condition, int formation, int terrain, int n, int k) const {
  Bound(n, k);
  return Down(GetSpread(formation, terrain), (condition == bcPartySurrounded ? T2 : T3)[n - 1][k]);
}
