// The tileset sheets (480x256): water with its edges and frames, the three animated tiles, the
// twelve terrain autotile blocks and the lower and upper tiles, at the cells the map reads.
#include "Art.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// A terrain surface, repeating every 16 pixels so tiles and quarters join without seams.
enum TSurface { Speckle, Blades, Cobbles, Planks, Carpet, Rock, Swamp, Tiles, Embers, Void };

// The surface patterns move a few shades up or down from Base, and TerrainBlock takes its edge
// bands from the same Ramp and Base. Outside indexes the list that holds this terrain, so moving
// entries in that list changes what it points to.
struct TTerrain {
  TRamp Ramp;
  TSurface Surface;
  int Base;    // shade of the surface
  int Outside; // index of the terrain drawn beyond the edge (-1: see-through)
};

// A 16x16 field of random numbers that gives the surfaces their irregular grain. The patterns
// compare an entry with thresholds, so a test such as v < 12 picks scattered pixels, and the same
// ones each time the terrain is drawn.
class TSurfaceTable {
public:
  explicit TSurfaceTable(uint32_t seed) {
    TRandom rng(seed);
    for (int& v : Noise) v = rng.Below(100);
  }
  // The masks wrap both coordinates: the row after 15 is row 0, and a negative coordinate also
  // lands inside the table, since -1 & 15 is 15.
  int At(int x, int y) const { return Noise[(y & 15) * 16 + (x & 15)]; }

private:
  int Noise[256];
};

// Works out a shade l for one pixel from the terrain's pattern and looks it up in its ramp at the
// end. Void, and Swamp at some pixels, return early with a colour that does not come from that
// ramp.
uint8_t SurfacePixel(const TTerrain& t, const TSurfaceTable& n, int x, int y) {
  int v = n.At(x, y);
  int l = t.Base;
  x &= 15;
  y &= 15;
  switch (t.Surface) {
  case Speckle:
    l += v < 12 ? -1 : v > 90 ? 1 : 0;
    break;
  // With 95 at (x, 5), the pixel at (x, 4) turns lighter and (x, 5) darker. Where two high values
  // stand one above the other, the first test wins and the upper pixel is light.
  case Blades:
    // Short upright blades: a light pixel over a dark one.
    if (n.At(x, y + 1) > 88)
      l += 1;
    else if (v > 88)
      l -= 1;
    else if (v < 6)
      l -= 1;
    break;
  case Cobbles: {
    // Stones are 8x8 and the lower course is shifted by half a stone: the upright joints lie at x
    // = 0 and 8 in the upper row, and at x = 4 and 12 in the lower.
    int row = y / 8, ox = (x + row * 4) & 15;
    int cx = ox % 8, cy = y % 8;
    bool mortar = cx == 0 || cy == 0;
    // A bevel: the left and top rim of a stone is one shade lighter, the right and bottom rim one
    // darker. Where a light and a dark rim meet, as at cx 1 and cy 7, the two cancel out.
    l = mortar ? t.Base - 2 : t.Base + (cx == 1 || cy == 1 ? 1 : 0) - (cx == 7 || cy == 7 ? 1 : 0);
    if (!mortar && v > 94) l -= 1;
    break;
  }
  case Planks: {
    int plank = y / 4;
    // The end joint moves from plank to plank: with x + plank * 5 a multiple of 16, it falls at x
    // = 0, 11, 6 and 1 for the four planks.
    bool seam = y % 4 == 3 || ((x + plank * 5) & 15) == 0;
    l = seam ? t.Base - 2 : t.Base + (y % 4 == 0 ? 1 : 0) + (v > 92 ? -1 : 0);
    break;
  }
  case Carpet: {
    // d counts steps across and down from the middle of an 8x8 cell, so equal values form a
    // diamond: a bright ring at 3 and a lighter dot at 0.
    int d = std::abs((x & 7) - 4) + std::abs((y & 7) - 4);
    l = d == 3 ? t.Base + 2 : d == 0 ? t.Base + 1 : t.Base;
    break;
  }
  case Rock:
    l += v < 20 ? -1 : v > 85 ? 1 : 0;
    // Slanting cracks, along which x + 2y is a multiple of 11. The noise test leaves gaps in them
    // so that they do not read as ruled lines.
    if ((x + 2 * y) % 11 == 0 && v > 40) l -= 2;
    break;
  case Swamp:
    l += (v > 80) ? 1 : (v < 30 ? -1 : 0);
    // These specks are taken from Leaf whatever the terrain's own ramp is, and skip the shade
    // worked out so far.
    if ((x * 3 + y * 5) % 13 == 0) return Shade(Leaf, 2);
    break;
  case Tiles: {
    bool seam = x % 8 == 0 || y % 8 == 0;
    // Four 8x8 slabs in a checkerboard: the upper left and lower right have the base shade, the
    // other two are one shade lighter.
    l = seam ? t.Base - 2 : t.Base + ((x / 8 + y / 8) % 2);
    if (!seam && x % 8 == 1 && y % 8 == 1) l += 1;
    break;
  }
  case Embers:
    l += v > 70 ? 2 : v > 40 ? 1 : 0;
    break;
  case Void:
    return 0; // see-through: a chasm shows whatever lies below it, the map's panorama
  }
  return Shade(t.Ramp, l);
}

// Signed distance (in pixels, positive inside) from a rounded rectangle.
double RoundedRectDistance(double px, double py, double x0, double y0, double x1, double y1,
                           double radius) {
  // The nearest point of the rectangle shrunk by the radius. The radius may be at most half of
  // either side, because std::clamp needs its lower bound not to exceed its upper one.
  double cx = std::clamp(px, x0 + radius, x1 - radius);
  double cy = std::clamp(py, y0 + radius, y1 - radius);
  double dx = px - cx, dy = py - cy;
  bool inCorner = (px < x0 + radius || px > x1 - radius) && (py < y0 + radius || py > y1 - radius);
  // In a corner the arc decides, not the sides. For the rectangle 1 to 15 with radius 4, the point
  // (1.5, 1.5) is about 4.95 from (5, 5), which gives -0.95: outside, although it lies half a
  // pixel within both sides.
  if (inCorner) return radius - std::sqrt(dx * dx + dy * dy);
  // Elsewhere the nearest side decides. A point beyond a straight side makes one of the four terms
  // negative, and so the result.
  return std::min({px - x0, x1 - px, py - y0, y1 - py});
}

// Draws terrains onto a canvas that it does not own. It keeps references to the canvas and to the
// terrain list, so both must outlive it and the list must not grow or shrink after construction.
class TTileSheet {
public:
  TTileSheet(TCanvas& canvas, const std::vector<TTerrain>& terrains)
      : C(canvas), Terrains(terrains) {
    // One noise table for each terrain, at the same index, with seeds 1000, 1077, 1154 and so on.
    // Two terrains with the same surface therefore still differ in grain, and a terrain added at
    // the end leaves the earlier ones as they were.
    for (size_t i = 0; i < terrains.size(); ++i) Tables.emplace_back(1000u + 77u * i);
  }

  // The index is not checked: it must lie within the terrain list, so callers test an Outside of
  // -1 first. The coordinates may be of any size.
  uint8_t Surface(int terrain, int x, int y) const {
    return SurfacePixel(Terrains[terrain], Tables[terrain], x, y);
  }

  // One terrain autotile block (48x64) at pixel (bx, by); d is the distance inside the patch.
  void TerrainBlock(int index, int bx, int by) {
    const TTerrain& t = Terrains[index];
    // Turns the distance d into bands from the outside in: outside surface, shadow from -1.5 to 0,
    // dark rim up to 1.5, light rim up to 2.5, then the terrain's own surface. The three parts of
    // the block share it and differ just in how they measure d.
    auto paint = [&](int x, int y, double d) {
      uint8_t c;
      if (d < 0) {
        // Colour 0 leaves the pixel see-through. The outside surface is looked up with the part's
        // own x and y, which keeps the pattern in step with plain tiles because the parts start at
        // multiples of 16 pixels.
        c = t.Outside < 0 ? 0 : Surface(t.Outside, x, y);
        // A soft shadow just outside the edge.
        if (t.Outside >= 0 && d > -1.5 && t.Surface != Void)
          c = Shade(Terrains[t.Outside].Ramp, Terrains[t.Outside].Base - 1);
      } else if (d < 1.5) {
        c = Shade(t.Ramp, t.Base - 2);
      } else if (d < 2.5) {
        c = Shade(t.Ramp, t.Base + 1);
      } else {
        c = Surface(index, x, y);
      }
      C.Set(bx + x, by + y, c);
    };
    // Whole-tile picture (shape 49) and its copy for the join analysis.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Adding 0.5 measures from the pixel's centre. The rectangle starts at 1, so pixels along
        // the tile's border get -0.5 or less and belong to the outside.
        double d = RoundedRectDistance(x + 0.5, y + 0.5, 1, 1, 15, 15, 4);
        paint(x, y, d);
      }
    // Source and target lie side by side on the same canvas without overlapping. The copy has to
    // come after the loop that paints the source.
    C.Blit(C, bx, by, 16, 16, bx + 16, by);
    // Inner corners: the surface with a notch at each corner of the tile.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // The tile's corner nearest to this pixel, so that each 8x8 quarter is cut by its own
        // corner.
        double cx = x < 8 ? 0 : 16, cy = y < 8 ? 0 : 16;
        double r = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
        // Pixels within 4 of the corner count as outside. Pixel (0, 0) is about 0.7 away and gets
        // -3.3, the outside surface; pixel (8, 8) is about 10.6 from its corner and gets 6.6, the
        // plain surface.
        paint(32 + x, y, r - 4.0);
      }
    // The 3x3 frame: one 48x48 patch.
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        // Measured over the whole patch, so the rims run on across its nine tiles. The middle tile
        // is at least 15.5 from the sides and shows plain surface.
        double d = RoundedRectDistance(x + 0.5, y + 0.5, 1, 1, 47, 47, 5);
        paint(x, 16 + y, d);
      }
  }

private:
  TCanvas& C;
  const std::vector<TTerrain>& Terrains;
  // Runs parallel to Terrains: Surface reads both with one index.
  std::vector<TSurfaceTable> Tables;
};

// ---- water ----

uint8_t WaterPixel(bool deep, int x, int y, int frame) {
  // With the coordinates reduced to one tile, the picture is the same wherever the water lies.
  x &= 15;
  y &= 15;
  // Two families of ripples drifting in opposite directions from frame to frame.
  int a = (x + 2 * y + 5 * frame) % 16;
  // The added 64 and 16 keep the sum positive before the remainder is taken, since % on a negative
  // number would give a negative result and miss the test for 0. From one frame to the next this
  // family moves 1 pixel right, the one above 5 pixels left.
  int b = (3 * x - y + 16 * 4 - 3 * frame + 16) % 16;
  int l = deep ? 2 : 4;
  // The second condition breaks the ripple into dashes, two rows drawn and two left out. Ripples
  // of the first family win where the two cross.
  if (a == 0 && (y % 4) < 2)
    l += 2;
  else if (b == 0 && (x % 5) < 2)
    l += 1;
  else if ((x * 7 + y * 3) % 17 == 0)
    l -= 1;
  return Shade(deep ? Navy : Water, deep ? l + 1 : l);
}

// Where the land lies in a tile: on all four sides with rounded corners, at the left and right, at
// the top and bottom, or just in the four corners. A quarter of the tile thus shows the case for
// its own corner. Open has no land.
enum TWaterPiece { OuterCorner, SideEdge, TopEdge, InnerCorner, Open };

// Land beyond the water's edge: 0 grass, 1 sand.
void WaterPiece(TCanvas& c, int px, int py, TWaterPiece piece, int land, int frame,
                const TTileSheet& sheet, int grass, int sand) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      double fx = x + 0.5, fy = y + 0.5;
      // A distance greater than the tile can yield, meaning no land near. It stays so for Open,
      // which then comes out as plain water.
      double d = 99;
      bool horiz = piece == OuterCorner || piece == SideEdge;
      bool vert = piece == OuterCorner || piece == TopEdge;
      if (horiz) d = std::min({d, fx, 16 - fx});
      if (vert) d = std::min({d, fy, 16 - fy});
      // Replaces the plain minimum found above, so that the land rounds off the corner of the
      // water.
      if (piece == OuterCorner) d = RoundedRectDistance(fx, fy, 0, 0, 16, 16, 6);
      if (piece == InnerCorner) {
        double cx = x < 8 ? 0 : 16, cy = y < 8 ? 0 : 16;
        d = std::hypot(fx - cx, fy - cy) - 1;
      }
      // After this step, land is where d is negative. On a straight edge the pixel centres 0.5 and
      // 1.5 become -1.5 and -0.5, a strip two pixels wide. In an inner corner the land reaches 3
      // pixels from the corner, as 1 was taken off before.
      d -= 2; // the land strip
      uint8_t col;
      // The foam line moves in and out with the frames.
      double foam = 1.0 + (frame == 1 ? 0.5 : 0);
      if (d < 0)
        col = sheet.Surface(land == 0 ? grass : sand, x, y);
      else if (d < foam)
        col = Shade(Snow, 6 - (frame == 2));
      else if (d < foam + 1.5)
        col = Shade(Water, 6);
      else
        col = WaterPixel(false, x, y, frame);
      c.Set(px + x, py + y, col);
    }
}

void WaterBlock(TCanvas& c, const TTileSheet& sheet, int grass, int sand) {
  // The order is the order of the rows on the sheet, from y = 0 to 48 in steps of 16.
  const TWaterPiece pieces[4] = {OuterCorner, SideEdge, TopEdge, InnerCorner};
  for (int f = 0; f < 3; ++f) {
    for (int k = 0; k < 4; ++k) {
      // The three frames stand side by side: those with grass at x = 0, 16 and 32, those with sand
      // at 48, 64 and 80.
      WaterPiece(c, 16 * f, 32 * k / 2, pieces[k], 0, f, sheet, grass, sand);
      WaterPiece(c, 48 + 16 * f, 32 * k / 2, pieces[k], 1, f, sheet, grass, sand);
    }
    int x0 = 16 * f;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Open shallow water, the shallow-to-deep border, deep water's own border, open deep.
        c.Set(x0 + x, 64 + y, WaterPixel(false, x, y, f));
        // Distance to the nearest side of the tile. Below 3 are the pixel centres 0.5, 1.5 and
        // 2.5, so the shallow border is three pixels wide.
        double edge = std::min({x + 0.5, 16 - x - 0.5, y + 0.5, 16 - y - 0.5});
        c.Set(x0 + x, 80 + y, edge < 3 ? WaterPixel(false, x, y, f) : WaterPixel(true, x, y, f));
        // The same border with rounded corners, where the shallow water reaches further in.
        double round = RoundedRectDistance(x + 0.5, y + 0.5, 0, 0, 16, 16, 6);
        c.Set(x0 + x, 96 + y, round < 3 ? WaterPixel(false, x, y, f) : WaterPixel(true, x, y, f));
        c.Set(x0 + x, 112 + y, WaterPixel(true, x, y, f));
      }
  }
}

// ---- the three animated tiles ----

void AnimatedTiles(TCanvas& c, bool dungeon) {
  // The frames stand one under the other from y = 64, and the three tiles side by side at x = 48,
  // 64 and 80.
  for (int f = 0; f < 4; ++f) {
    int y0 = 64 + 16 * f;
    // A waterfall: light streaks falling 4 pixels a frame.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // Place within a fall of 16 rows. Taking off 4 per frame moves it down, and four frames
        // make 16, so the loop closes without a jump; 64 keeps the value positive. In column 0 the
        // bright heads are at y = 0 and 8 in frame 0 and at 4 and 12 in frame 1.
        int streak = (y - 4 * f + 64 + (x * 5) % 7) % 16;
        int l = 4 +
                (streak == 0 || streak == 8   ? 3
                 : streak == 1 || streak == 9 ? 2
                 : streak > 8                 ? -1
                                              : 0) -
                ((x == 0 || x == 15) ? 2 : 0);
        c.Set(48 + x, y0 + y, Shade(dungeon ? Teal : Water, l));
      }
    // A fire bowl on dark stone.
    c.Fill(64, y0, 16, 16, Shade(Stone, 1));
    c.Fill(67, y0 + 11, 10, 4, Shade(Steel, 3));
    c.Fill(68, y0 + 15, 8, 1, Shade(Steel, 1));
    const int flick[4] = {0, 1, -1, 0}, outer[4] = {5, 6, 4, 5}, inner[4] = {3, 4, 3, 2};
    // The centre rises with the height, so the foot stays at y0 + 12 while the tip flickers. In
    // frame 1 the height 6 puts the centre at y0 + 6 and the tip at the tile's top.
    c.Ellipse(72 + flick[f], y0 + 12 - outer[f], 4, outer[f], Shade(Red, 4));
    c.Ellipse(72 + flick[f], y0 + 12 - inner[f], 3, inner[f], Shade(Orange, 5));
    c.Ellipse(72, y0 + 9, 1, 2, Shade(Gold, 7));
    // A glittering crystal (dungeon) or a nodding flower bed.
    c.Fill(80, y0, 16, 16, dungeon ? Shade(Stone, 2) : Shade(Grass, 4));
    if (dungeon) {
      // The crystal widens by a pixel on both sides after every third row, 1, 3, 5, then 7 wide,
      // and darkens one shade at the same time.
      for (int j = 0; j < 10; ++j)
        c.Fill(88 - j / 3, y0 + 3 + j, 1 + 2 * (j / 3), 1, Shade(Teal, 6 - j / 3));
      // One white glint per frame, in a different place each time.
      int sx[4] = {86, 89, 88, 85}, sy[4] = {4, 7, 10, 6};
      c.Set(sx[f], y0 + sy[f], White);
    } else {
      for (int k = 0; k < 3; ++k) {
        // The blossoms lean 1 pixel one way in frame 1, the other way in frame 3, and stand
        // upright in between. The middle one leans against its neighbours.
        int fx = 82 + 5 * k + (f == 1 ? 1 : f == 3 ? -1 : 0) * (k % 2 ? -1 : 1);
        int fy = y0 + 4 + (k % 2) * 6;
        // The foot stays put while the blossom moves. The middle stem starts at y0 + 16, one row
        // below the tile: the next frame's fill covers that pixel, and after the last frame the
        // terrain blocks do, which is why they are drawn later.
        c.Line(82 + 5 * k, fy + 6, fx, fy + 1, Shade(Leaf, 3));
        c.Ellipse(fx, fy, 1, 1, Shade(k == 1 ? Gold : Pink, f == 2 ? 7 : 5 + f % 2));
      }
    }
  }
}

// ---- lower and upper tiles ----

using TTileArt = std::function<void(TCanvas&, int, int)>;

// Bricks 8 pixels wide with the odd courses shifted by 4: joints at i = 0 and 8, then at 4 and 12.
// Of four rows one is mortar, the first is lit, and a brick's right end is a shade darker.
void Bricks(TCanvas& c, int x, int y, TRamp r) {
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) {
      int row = j / 4, off = (i + (row % 2) * 4) % 8;
      bool mortar = j % 4 == 3 || off == 0;
      c.Set(x + i, y + j, mortar ? Shade(r, 1) : Shade(r, j % 4 == 0 ? 5 : 4 - (off == 7)));
    }
}

// Joints at off 0 and 9 give stones 8 and 6 pixels wide in turn. The lower course is shifted by 5,
// so its joints fall at i = 11 and 4 and do not line up with those above.
void StoneWall(TCanvas& c, int x, int y, TRamp r) {
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) {
      int row = j / 8, off = (i + row * 5) % 16;
      bool seam = j % 8 == 7 || off == 0 || off == 9;
      c.Set(x + i, y + j, seam ? Shade(r, 1) : Shade(r, j % 8 == 0 ? 5 : 3 + ((i + j) % 5 == 0)));
    }
}

void WallTop(TCanvas& c, int x, int y, TRamp r) {
  c.Fill(x, y, 16, 16, Shade(r, 1));
  c.Fill(x + 1, y + 1, 14, 14, Shade(r, 2));
  for (int i = 2; i < 14; i += 4) c.Set(x + i, y + 3 + (i % 8), Shade(r, 3));
}

// Paints just the middle of the tile and leaves the rest as it is. The wall has to be drawn first;
// without one, the tile is a window on a see-through ground.
void Window(TCanvas& c, int x, int y) {
  c.Fill(x + 4, y + 3, 8, 9, Shade(Wood, 2));
  c.Fill(x + 5, y + 4, 6, 7, Shade(Sky, 4));
  c.Fill(x + 5, y + 4, 2, 2, Shade(Sky, 7));
  c.Fill(x + 7, y + 4, 1, 7, Shade(Wood, 3));
  c.Fill(x + 5, y + 7, 6, 1, Shade(Wood, 3));
  c.Fill(x + 3, y + 12, 10, 1, Shade(Wood, 5));
}

// Like Window, this goes over a wall already drawn. It reaches the tile's bottom row, so the door
// stands on the floor, and the knob sits between two grooves.
void Door(TCanvas& c, int x, int y) {
  c.Fill(x + 3, y + 2, 10, 14, Shade(Wood, 1));
  c.Fill(x + 4, y + 3, 8, 13, Shade(Wood, 3));
  for (int i = 5; i < 12; i += 2) c.Fill(x + i, y + 3, 1, 13, Shade(Wood, 2));
  c.Set(x + 10, y + 10, Shade(Gold, 6));
}

// The part is 0 for the left end, 1 for the middle and 2 for the right end. The ends get a dark
// border two pixels wide, which overrides the shingles.
void Roof(TCanvas& c, int x, int y, TRamp r, int part) {
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) {
      int row = j / 4, off = (i + (row % 2) * 3) % 6;
      int l = j % 4 == 3 ? 2 : off == 0 ? 3 : 4 + (j % 4 == 0);
      if ((part == 0 && i < 2) || (part == 2 && i > 13)) l = 1;
      c.Set(x + i, y + j, Shade(r, l));
    }
}

// Going up, the steps are equally bright. Going down they sink into the dark: the edges have
// shades 6, 5, 4, 3 and the rows below them 3, 3, 2, 2.
void Stairs(TCanvas& c, int x, int y, TRamp r, bool up) {
  for (int j = 0; j < 16; ++j) {
    int step = j / 4;
    int l = (j % 4 == 0) ? 6 - (up ? 0 : step) : 3 - (up ? 0 : step / 2);
    c.Fill(x, y + j, 16, 1, Shade(r, l));
  }
  c.Fill(x, y, 1, 16, Shade(r, 1));
  c.Fill(x + 15, y, 1, 16, Shade(r, 1));
}

// The front shows a worktop edge above three panels; otherwise the counter is seen from above,
// with board seams.
void Counter(TCanvas& c, int x, int y, bool front) {
  if (front) {
    c.Fill(x, y, 16, 16, Shade(Wood, 2));
    c.Fill(x, y, 16, 3, Shade(Wood, 5));
    c.Fill(x, y + 3, 16, 1, Shade(Wood, 1));
    for (int i = 1; i < 16; i += 5) c.Fill(x + i, y + 5, 3, 9, Shade(Wood, 3));
  } else {
    c.Fill(x, y, 16, 16, Shade(Wood, 4));
    c.Fill(x, y, 16, 1, Shade(Wood, 6));
    c.Fill(x, y + 15, 16, 1, Shade(Wood, 2));
    for (int i = 3; i < 16; i += 6) c.Fill(x + i, y + 1, 1, 14, Shade(Wood, 3));
  }
}

// One loop serves both directions by swapping the coordinates: planks are counted along the
// bridge, and two pixels at both sides across it become the dark rails.
void Bridge(TCanvas& c, int x, int y, bool vertical) {
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) {
      int along = vertical ? j : i, across = vertical ? i : j;
      int l = along % 4 == 3 ? 2 : 4 + (along % 4 == 0);
      if (across < 2 || across > 13) l = 1;
      c.Set(x + i, y + j, Shade(Wood, l));
    }
}

// The factor 7 shifts the ridges after three rows, which makes them jagged: the dark lines are at
// i = 0 and 9 in the first three rows and at 4 and 13 in the next. The top two rows are a light
// lip whatever the ridge.
void Cliff(TCanvas& c, int x, int y, TRamp r, bool vines) {
  for (int j = 0; j < 16; ++j)
    for (int i = 0; i < 16; ++i) {
      int ridge = (i * 5 + j / 3 * 7) % 9;
      int l = ridge == 0 ? 1 : ridge < 3 ? 4 : 3;
      if (j < 2) l = 5;
      c.Set(x + i, y + j, Shade(r, l));
    }
  // Three vines, 12, 13 and 10 pixels long from i % 4, that step sideways by a pixel after three
  // rows and back again.
  if (vines)
    for (int i = 2; i < 16; i += 5)
      for (int j = 0; j < 10 + i % 4; ++j)
        c.Set(x + i + (j / 3) % 2, y + j, Shade(Leaf, 3 + j % 2));
}

// The cliff fills the whole tile, so it comes before the opening. The ellipses reach below the
// tile; DrawChipSet draws the tile underneath later and so covers what hangs over.
void CaveMouth(TCanvas& c, int x, int y, TRamp r) {
  Cliff(c, x, y, r, false);
  c.Ellipse(x + 8, y + 12, 6, 9, Outline);
  c.Ellipse(x + 8, y + 13, 5, 8, Black);
}

// The two halves are separate tiles meant to stand one above the other: the lower one carries the
// underside of the crown and the trunk.
void Tree(TCanvas& c, int x, int y, bool top, TRamp leaf) {
  if (top) {
    c.Ball(x + 8, y + 10, 7, 7, leaf);
    c.Ball(x + 5, y + 12, 4, 4, leaf);
    c.Ball(x + 11, y + 12, 4, 4, leaf, -1);
    c.OutlineArea(x, y, 16, 16);
  } else {
    c.Ball(x + 8, y + 2, 7, 5, leaf, -1);
    c.Fill(x + 6, y + 6, 4, 8, Shade(Wood, 3));
    c.Fill(x + 6, y + 6, 1, 8, Shade(Wood, 4));
    c.Fill(x + 9, y + 6, 1, 8, Shade(Wood, 2));
    c.Fill(x + 4, y + 14, 8, 1, Shade(Wood, 2));
    c.OutlineArea(x, y, 16, 16);
    // Runs after the outline. A pixel of the top row survives just where the one beneath it is
    // painted; the others are cleared, so no stray outline is left where the halves meet.
    for (int i = 0; i < 16; ++i) c.Set(x + i, y, c.Get(x + i, y + 1) ? c.Get(x + i, y) : 0);
  }
}

// The upper half widens from 1 to 8 pixels on both sides of the middle. The lower half starts
// again at 5 and reaches 8, restarts at row 8 as a new tier, and gives way to the trunk at row 11.
void Pine(TCanvas& c, int x, int y, bool top) {
  for (int j = 0; j < 16; ++j) {
    int w = top ? 1 + j / 2 : 5 + (j % 8) / 2;
    if (!top && j >= 11) break;
    c.Fill(x + 8 - w, y + j, 2 * w, 1, Shade(Leaf, 2 + (j % 4 < 2)));
    c.Set(x + 8 - w, y + j, Shade(Leaf, 4));
  }
  if (!top) c.Fill(x + 7, y + 11, 2, 4, Shade(Wood, 2));
  c.OutlineArea(x, y, 16, 16);
}

void Bush(TCanvas& c, int x, int y, TRamp r, bool berries) {
  c.Ball(x + 5, y + 10, 5, 4, r);
  c.Ball(x + 11, y + 10, 4, 4, r, -1);
  c.Ball(x + 8, y + 7, 5, 4, r);
  if (berries) {
    c.Set(x + 5, y + 8, Shade(Red, 6));
    c.Set(x + 10, y + 10, Shade(Red, 5));
    c.Set(x + 8, y + 5, Shade(Red, 6));
  }
  c.OutlineArea(x, y, 16, 16);
}

void Rocks(TCanvas& c, int x, int y, TRamp r) {
  c.Ball(x + 7, y + 10, 6, 5, r);
  c.Ball(x + 12, y + 12, 3, 3, r, -1);
  c.OutlineArea(x, y, 16, 16);
}

// The rails run the full width so that neighbouring tiles join into one fence; a single post has
// none.
void Fence(TCanvas& c, int x, int y, bool post) {
  if (!post) {
    c.Fill(x, y + 6, 16, 2, Shade(Wood, 5));
    c.Fill(x, y + 11, 16, 2, Shade(Wood, 4));
  }
  // A post alone starts at 6 and the step of 16 ends the loop after one round. Otherwise posts
  // stand at 2 and 12, in front of the rails.
  for (int i = post ? 6 : 2; i < 16; i += post ? 16 : 10) {
    c.Fill(x + i, y + 3, 3, 12, Shade(Wood, 4));
    c.Fill(x + i, y + 3, 1, 12, Shade(Wood, 5));
  }
  c.OutlineArea(x, y, 16, 16);
}

void Sign(TCanvas& c, int x, int y) {
  c.Fill(x + 7, y + 9, 2, 6, Shade(Wood, 2));
  c.Fill(x + 2, y + 2, 12, 8, Shade(Wood, 5));
  c.Fill(x + 4, y + 4, 8, 1, Shade(Wood, 2));
  c.Fill(x + 4, y + 6, 6, 1, Shade(Wood, 2));
  c.OutlineArea(x, y, 16, 16);
}

void Barrel(TCanvas& c, int x, int y) {
  c.Ball(x + 8, y + 9, 6, 6, Wood);
  c.Fill(x + 2, y + 5, 13, 1, Shade(Steel, 3));
  c.Fill(x + 2, y + 12, 13, 1, Shade(Steel, 3));
  c.Ellipse(x + 8, y + 4, 5, 1, Shade(Wood, 6));
  c.OutlineArea(x, y, 16, 16);
}

void Crate(TCanvas& c, int x, int y) {
  c.Fill(x + 2, y + 3, 12, 12, Shade(Wood, 4));
  c.Frame(x + 2, y + 3, 12, 12, Shade(Wood, 2));
  c.Line(x + 3, y + 4, x + 12, y + 13, Shade(Wood, 2));
  // Laid over the frame's top line, so that the upper edge looks lit.
  c.Fill(x + 2, y + 3, 12, 1, Shade(Wood, 6));
  c.OutlineArea(x, y, 16, 16);
}

void Pot(TCanvas& c, int x, int y, TRamp r) {
  c.Ball(x + 8, y + 10, 5, 5, r);
  c.Fill(x + 6, y + 3, 5, 3, Shade(r, 3));
  c.Fill(x + 5, y + 3, 7, 1, Shade(r, 5));
  c.OutlineArea(x, y, 16, 16);
}

void Table(TCanvas& c, int x, int y) {
  c.Fill(x + 1, y + 4, 14, 6, Shade(Wood, 5));
  c.Fill(x + 1, y + 10, 14, 2, Shade(Wood, 3));
  c.Fill(x + 2, y + 12, 2, 3, Shade(Wood, 2));
  c.Fill(x + 12, y + 12, 2, 3, Shade(Wood, 2));
  c.Ellipse(x + 10, y + 6, 2, 1, Shade(Grey, 7));
  c.OutlineArea(x, y, 16, 16);
}

void Chair(TCanvas& c, int x, int y) {
  c.Fill(x + 4, y + 2, 8, 7, Shade(Wood, 4));
  c.Fill(x + 5, y + 3, 6, 5, Shade(Red, 4));
  c.Fill(x + 4, y + 9, 8, 3, Shade(Wood, 5));
  c.Fill(x + 4, y + 12, 2, 3, Shade(Wood, 2));
  c.Fill(x + 10, y + 12, 2, 3, Shade(Wood, 2));
  c.OutlineArea(x, y, 16, 16);
}

// The upper half runs down to the tile's last row and the lower half starts on its first, so the
// two meet without a gap.
void Bed(TCanvas& c, int x, int y, bool top, TRamp sheet) {
  if (top) {
    c.Fill(x + 1, y + 2, 14, 14, Shade(Wood, 3));
    c.Fill(x + 2, y + 4, 12, 12, Shade(Snow, 6));
    c.Ball(x + 8, y + 7, 4, 2, Snow, 1);
  } else {
    c.Fill(x + 1, y, 14, 12, Shade(Wood, 3));
    c.Gradient(x + 2, y, 12, 11, sheet, 5, 3);
    c.Fill(x + 1, y + 12, 14, 2, Shade(Wood, 2));
  }
  c.OutlineArea(x, y, 16, 16);
  // The outline is taken off the lower half's top row again, because it would draw a line across
  // the bed.
  if (!top)
    for (int i = 0; i < 16; ++i)
      if (c.Get(x + i, y) == Outline) c.Set(x + i, y, 0);
}

// Two boards with six books each, two pixels wide, which together fill the board's 12 pixels. The
// colours move on by one for the second board and for the upper tile, so the rows do not repeat
// one another.
void Shelf(TCanvas& c, int x, int y, bool top) {
  c.Fill(x + 1, y, 14, 16, Shade(Wood, 2));
  for (int row = 0; row < 2; ++row) {
    int sy = y + 2 + 7 * row;
    c.Fill(x + 2, sy + 5, 12, 1, Shade(Wood, 4));
    static const TRamp spines[6] = {Red, Water, Gold, Leaf, Purple, Brick};
    // The second and fifth book are a pixel shorter. Their top moves down by the same pixel, so
    // they still stand on the board.
    for (int b = 0; b < 6; ++b)
      c.Fill(x + 2 + 2 * b, sy + (b % 3 == 1), 2, 5 - (b % 3 == 1),
             Shade(spines[(b + row + top) % 6], 4 + (b % 2)));
  }
  if (top) c.Fill(x + 1, y, 14, 1, Shade(Wood, 5));
  c.OutlineArea(x, y, 16, 16);
}

// The post has the same two columns in both halves, down to the last row above and from the first
// row below, and so joins up.
void Lamp(TCanvas& c, int x, int y, bool top) {
  if (top) {
    c.Fill(x + 5, y + 6, 6, 6, Shade(Steel, 2));
    c.Fill(x + 6, y + 7, 4, 4, Shade(Gold, 7));
    c.Fill(x + 4, y + 5, 8, 1, Shade(Steel, 3));
    c.Fill(x + 7, y + 12, 2, 4, Shade(Steel, 2));
  } else {
    c.Fill(x + 7, y, 2, 13, Shade(Steel, 2));
    c.Fill(x + 5, y + 13, 6, 2, Shade(Steel, 3));
  }
  c.OutlineArea(x, y, 16, 16);
}

void Statue(TCanvas& c, int x, int y, bool top) {
  if (top) {
    c.Ball(x + 8, y + 8, 3, 3, Stone);
    c.Ball(x + 8, y + 14, 5, 3, Stone);
  } else {
    c.Ball(x + 8, y + 2, 5, 3, Stone);
    c.Fill(x + 5, y + 3, 6, 7, Shade(Stone, 4));
    c.Fill(x + 3, y + 10, 10, 5, Shade(Stone, 3));
    c.Fill(x + 3, y + 10, 10, 1, Shade(Stone, 5));
  }
  c.OutlineArea(x, y, 16, 16);
}

void Grave(TCanvas& c, int x, int y) {
  c.Fill(x + 4, y + 5, 8, 10, Shade(Stone, 4));
  c.Ellipse(x + 8, y + 5, 4, 3, Shade(Stone, 4));
  c.Fill(x + 7, y + 5, 2, 6, Shade(Stone, 2));
  c.Fill(x + 5, y + 7, 6, 2, Shade(Stone, 2));
  c.Fill(x + 3, y + 14, 10, 1, Shade(Moss, 3));
  c.OutlineArea(x, y, 16, 16);
}

// Draws on whatever is there and adds no outline. Blossom centres keep 2 pixels from the tile's
// borders, so the petals around them stay inside it. The seed decides the places.
void Flowers(TCanvas& c, int x, int y, TRamp petal, uint32_t seed) {
  TRandom rng(seed);
  for (int k = 0; k < 5; ++k) {
    int fx = x + 2 + rng.Below(12), fy = y + 2 + rng.Below(12);
    c.Set(fx, fy + 1, Shade(Leaf, 3));
    c.Set(fx - 1, fy, Shade(petal, 5));
    c.Set(fx + 1, fy, Shade(petal, 5));
    c.Set(fx, fy - 1, Shade(petal, 6));
    c.Set(fx, fy, Shade(Gold, 7));
  }
}

void Mushroom(TCanvas& c, int x, int y, TRamp cap) {
  c.Fill(x + 6, y + 9, 4, 6, Shade(Snow, 5));
  c.Ball(x + 8, y + 8, 6, 3, cap);
  c.Set(x + 6, y + 7, White);
  c.Set(x + 10, y + 8, White);
  c.OutlineArea(x, y, 16, 16);
}

void Stump(TCanvas& c, int x, int y) {
  c.Fill(x + 3, y + 7, 10, 7, Shade(Wood, 3));
  c.Ellipse(x + 8, y + 7, 5, 2, Shade(Wood, 6));
  c.Ellipse(x + 8, y + 7, 2, 1, Shade(Wood, 4));
  c.OutlineArea(x, y, 16, 16);
}

// Painted from the outside in, as the later ellipses cover the middle of the earlier ones.
void Well(TCanvas& c, int x, int y) {
  c.Ellipse(x + 8, y + 9, 7, 6, Shade(Stone, 4));
  c.Ellipse(x + 8, y + 8, 5, 4, Shade(Navy, 2));
  c.Ellipse(x + 8, y + 9, 3, 2, Shade(Water, 4));
  c.OutlineArea(x, y, 16, 16);
}

void Torch(TCanvas& c, int x, int y) {
  c.Fill(x + 7, y + 7, 2, 7, Shade(Wood, 3));
  c.Ellipse(x + 8, y + 5, 2, 3, Shade(Orange, 5));
  c.Set(x + 8, y + 5, Shade(Gold, 7));
  c.OutlineArea(x, y, 16, 16);
}

void Banner(TCanvas& c, int x, int y, TRamp r) {
  c.Fill(x + 3, y + 1, 10, 1, Shade(Wood, 4));
  c.Gradient(x + 4, y + 2, 8, 11, r, 5, 3);
  c.Set(x + 4, y + 13, Shade(r, 3));
  c.Set(x + 11, y + 13, Shade(r, 3));
  c.Fill(x + 7, y + 5, 2, 4, Shade(Gold, 6));
  c.OutlineArea(x, y, 16, 16);
}

void Plant(TCanvas& c, int x, int y) {
  c.Fill(x + 5, y + 10, 6, 5, Shade(Brick, 4));
  c.Ball(x + 8, y + 7, 5, 4, Leaf);
  c.OutlineArea(x, y, 16, 16);
}

// Leaves a border one pixel wide untouched. As a lower tile of its own it stays see-through there.
void Rug(TCanvas& c, int x, int y, TRamp r) {
  c.Fill(x + 1, y + 1, 14, 14, Shade(r, 3));
  c.Frame(x + 2, y + 2, 12, 12, Shade(Gold, 5));
  c.Ellipse(x + 8, y + 8, 3, 3, Shade(r, 5));
}

void Hole(TCanvas& c, int x, int y) {
  c.Ellipse(x + 8, y + 8, 6, 5, Shade(Wood, 1));
  c.Ellipse(x + 8, y + 9, 5, 4, Black);
}

} // namespace

// Variant 0 gives the outdoor sheet, any other value the dungeon. The cells on the sheet are the
// same in both; the terrains, some colours and the third animated tile change.
TCanvas DrawChipSet(int variant) {
  TCanvas c(480, 256);
  const bool dungeon = variant != 0;
  std::vector<TTerrain> terrains;
  // The position in this list is the terrain's number and is used in several places: by Outside
  // here, by WaterBlock for its two shores, by the block positions below, and by the floors, which
  // use 0, 1, 2, 5, 8 and 10. Both lists need twelve entries.
  if (!dungeon)
    terrains = {{Grass, Blades, 4, 1}, {Sand, Speckle, 3, 0}, {Sand, Speckle, 5, 0},
                {Leaf, Blades, 3, 0},  {Snow, Speckle, 5, 0}, {Stone, Cobbles, 4, 0},
                {Moss, Blades, 4, 0},  {Moss, Swamp, 2, 0},   {Wood, Planks, 4, 10},
                {Red, Carpet, 3, 8},   {Grey, Tiles, 4, -1},  {Stone, Rock, 3, 0}};
  else
    terrains = {{Stone, Rock, 2, 11},   {Grey, Speckle, 3, 0},  {Tan, Speckle, 2, 0},
                {Moss, Blades, 3, 0},   {Orange, Embers, 3, 0}, {Stone, Cobbles, 3, 0},
                {Teal, Tiles, 3, 0},    {Sand, Rock, 2, 0},     {Wood, Planks, 3, 0},
                {Purple, Carpet, 3, 8}, {Steel, Tiles, 3, 0},   {Grey, Void, 0, 0}};
  // The list must be complete by now, because the sheet makes its noise tables from it once.
  TTileSheet sheet(c, terrains);
  WaterBlock(c, sheet, 0, 2);
  AnimatedTiles(c, dungeon);
  // Corners of the blocks in units of 8 pixels, so a block is 6 by 8 units: {6, 16} is the pixel
  // (48, 128). The first four lie below the water and the animated tiles, the other eight to the
  // right in the columns from 96 to 191.
  static const int bases[12][2] = {{0, 16}, {6, 16}, {0, 24},  {6, 24},  {12, 0},  {18, 0},
                                   {12, 8}, {18, 8}, {12, 16}, {18, 16}, {12, 24}, {18, 24}};
  for (int i = 0; i < 12; ++i) sheet.TerrainBlock(i, bases[i][0] * 8, bases[i][1] * 8);

  // Lower tiles, six to a row of the sheet.
  const TRamp wallRamp = dungeon ? Stone : Brick;
  // An entry's place is its tile: entry n becomes tile 18 + n. The functions take the canvas and
  // the tile's upper left pixel. They hold references to sheet and wallRamp, so the list must not
  // outlive this function.
  std::vector<TTileArt> lower = {
      // floors
      [&](TCanvas& k, int x, int y) {
        for (int j = 0; j < 16; ++j)
          for (int i = 0; i < 16; ++i) k.Set(x + i, y + j, sheet.Surface(0, i, j));
      },
      [&](TCanvas& k, int x, int y) {
        // The ground is laid first, since the flowers fill just a few pixels.
        for (int j = 0; j < 16; ++j)
          for (int i = 0; i < 16; ++i) k.Set(x + i, y + j, sheet.Surface(0, i, j));
        Flowers(k, x, y, Pink, 11);
      },
      [&](TCanvas& k, int x, int y) {
        for (int j = 0; j < 16; ++j)
          for (int i = 0; i < 16; ++i) k.Set(x + i, y + j, sheet.Surface(0, i, j));
        Flowers(k, x, y, Sky, 12);
      },
      [&](TCanvas& k, int x, int y) {
        for (int j = 0; j < 16; ++j)
          for (int i = 0; i < 16; ++i) k.Set(x + i, y + j, sheet.Surface(1, i, j));
      },
      [&](TCanvas& k, int x, int y) {
        for (int j = 0; j < 16; ++j)
          for (int i = 0; i < 16; ++i) k.Set(x + i, y + j, sheet.Surface(2, i, j));
      },
      [&](TCanvas& k, int x, int y) {
        for (int j = 0; j < 16; ++j)
          for (int i = 0; i < 16; ++i) k.Set(x + i, y + j, sheet.Surface(5, i, j));
      },
      [&](TCanvas& k, int x, int y) {
        for (int j = 0; j < 16; ++j)
          for (int i = 0; i < 16; ++i) k.Set(x + i, y + j, sheet.Surface(8, i, j));
      },
      [&](TCanvas& k, int x, int y) {
        for (int j = 0; j < 16; ++j)
          for (int i = 0; i < 16; ++i) k.Set(x + i, y + j, sheet.Surface(10, i, j));
      },
      [&](TCanvas& k, int x, int y) { Rug(k, x, y, Red); },
      [&](TCanvas& k, int x, int y) { Rug(k, x, y, Water); },
      [&](TCanvas& k, int x, int y) { Hole(k, x, y); },
      [&](TCanvas& k, int x, int y) { k.Fill(x, y, 16, 16, Outline); },
      // walls
      [&](TCanvas& k, int x, int y) { Bricks(k, x, y, wallRamp); },
      [&](TCanvas& k, int x, int y) {
        Bricks(k, x, y, wallRamp);
        Window(k, x, y);
      },
      [&](TCanvas& k, int x, int y) {
        Bricks(k, x, y, wallRamp);
        Door(k, x, y);
      },
      [&](TCanvas& k, int x, int y) { StoneWall(k, x, y, Stone); },
      [&](TCanvas& k, int x, int y) {
        StoneWall(k, x, y, Stone);
        Window(k, x, y);
      },
      [&](TCanvas& k, int x, int y) {
        StoneWall(k, x, y, Stone);
        Door(k, x, y);
      },
      [&](TCanvas& k, int x, int y) { WallTop(k, x, y, wallRamp); },
      [&](TCanvas& k, int x, int y) { WallTop(k, x, y, Stone); },
      [&](TCanvas& k, int x, int y) { Bridge(k, x, y, false); },
      [&](TCanvas& k, int x, int y) { Bridge(k, x, y, true); },
      [&](TCanvas& k, int x, int y) { Counter(k, x, y, false); },
      [&](TCanvas& k, int x, int y) { Counter(k, x, y, true); },
      // roofs and slopes
      [&](TCanvas& k, int x, int y) { Roof(k, x, y, Red, 0); },
      [&](TCanvas& k, int x, int y) { Roof(k, x, y, Red, 1); },
      [&](TCanvas& k, int x, int y) { Roof(k, x, y, Red, 2); },
      [&](TCanvas& k, int x, int y) { Roof(k, x, y, Water, 0); },
      [&](TCanvas& k, int x, int y) { Roof(k, x, y, Water, 1); },
      [&](TCanvas& k, int x, int y) { Roof(k, x, y, Water, 2); },
      [&](TCanvas& k, int x, int y) { Stairs(k, x, y, Stone, true); },
      [&](TCanvas& k, int x, int y) { Stairs(k, x, y, Stone, false); },
      [&](TCanvas& k, int x, int y) { Stairs(k, x, y, Wood, true); },
      [&](TCanvas& k, int x, int y) { Cliff(k, x, y, Stone, false); },
      [&](TCanvas& k, int x, int y) { Cliff(k, x, y, Stone, true); },
      [&](TCanvas& k, int x, int y) { CaveMouth(k, x, y, Stone); },
  };
  // Further rows: the walls, roofs and cliffs again in other materials.
  const TRamp materials[] = {Sand, Moss, Tan,   Purple, Teal, Steel, HairBrown, Snow, Grey,
                             Gold, Red,  Water, Leaf,   Pink, Night, Orange,    Skin, Navy};
  // Six tiles, one sheet row, for each of the 18 materials. These 108 and the 36 above make 144,
  // exactly the tiles 18 to 161. The colour is captured by value because m is gone by the time the
  // functions run.
  for (TRamp m : materials) {
    lower.push_back([m](TCanvas& k, int x, int y) { Bricks(k, x, y, m); });
    lower.push_back([m](TCanvas& k, int x, int y) {
      Bricks(k, x, y, m);
      Window(k, x, y);
    });
    lower.push_back([m](TCanvas& k, int x, int y) { StoneWall(k, x, y, m); });
    lower.push_back([m](TCanvas& k, int x, int y) { WallTop(k, x, y, m); });
    lower.push_back([m](TCanvas& k, int x, int y) { Roof(k, x, y, m, 1); });
    lower.push_back([m](TCanvas& k, int x, int y) { Cliff(k, x, y, m, false); });
  }
  // A column of the sheet holds 96 tiles, 16 rows of six, and a tile is two units of 8 pixels.
  // Tile 113 is at unit (34, 30), the end of the first column; tile 114 starts the next one at
  // (36, 0). Using i % 6 works because 18 is a multiple of 6.
  for (int i = 18; i <= 161; ++i) {
    int cx = ((i - 18) / 96) * 12 + (i % 6) * 2 + 24, cy = ((i - 18) % 96) / 6 * 2;
    const TTileArt& art = lower[(i - 18) % lower.size()];
    art(c, cx * 8, cy * 8);
  }

  // Upper tiles; tall things take two rows (top above bottom). Tile 0 stays empty.
  std::vector<TTileArt> upper(144);
  // With six tiles to a row, top + 6 is the cell right below. A pair must not start in a cell that
  // another one's lower half takes, such as 7 to 11, nor in 42 to 47, where the lower half would
  // land in the next column of the sheet.
  auto pair = [&](int top, TTileArt a, TTileArt b) {
    upper[top] = std::move(a);
    upper[top + 6] = std::move(b);
  };
  pair(
      1, [](TCanvas& k, int x, int y) { Tree(k, x, y, true, Leaf); },
      [](TCanvas& k, int x, int y) { Tree(k, x, y, false, Leaf); });
  pair(
      2, [](TCanvas& k, int x, int y) { Pine(k, x, y, true); },
      [](TCanvas& k, int x, int y) { Pine(k, x, y, false); });
  pair(
      3, [](TCanvas& k, int x, int y) { Tree(k, x, y, true, Orange); },
      [](TCanvas& k, int x, int y) { Tree(k, x, y, false, Orange); });
  pair(
      4, [](TCanvas& k, int x, int y) { Lamp(k, x, y, true); },
      [](TCanvas& k, int x, int y) { Lamp(k, x, y, false); });
  pair(
      5, [](TCanvas& k, int x, int y) { Statue(k, x, y, true); },
      [](TCanvas& k, int x, int y) { Statue(k, x, y, false); });
  upper[6] = [](TCanvas& k, int x, int y) { Bush(k, x, y, Leaf, false); };
  pair(
      12, [](TCanvas& k, int x, int y) { Bed(k, x, y, true, Red); },
      [](TCanvas& k, int x, int y) { Bed(k, x, y, false, Red); });
  pair(
      13, [](TCanvas& k, int x, int y) { Bed(k, x, y, true, Water); },
      [](TCanvas& k, int x, int y) { Bed(k, x, y, false, Water); });
  pair(
      14, [](TCanvas& k, int x, int y) { Shelf(k, x, y, true); },
      [](TCanvas& k, int x, int y) { Shelf(k, x, y, false); });
  pair(
      15, [](TCanvas& k, int x, int y) { Tree(k, x, y, true, Moss); },
      [](TCanvas& k, int x, int y) { Tree(k, x, y, false, Moss); });
  pair(
      16, [](TCanvas& k, int x, int y) { Banner(k, x, y, Red); },
      [](TCanvas& k, int x, int y) { Banner(k, x, y, Water); });
  pair(
      17, [](TCanvas& k, int x, int y) { Banner(k, x, y, Leaf); },
      [](TCanvas& k, int x, int y) { Banner(k, x, y, Purple); });
  // Single tiles for the cells that are still free, handed out in this order. Inserting one moves
  // those after it to other cells.
  std::vector<TTileArt> singles = {
      [](TCanvas& k, int x, int y) { Fence(k, x, y, false); },
      [](TCanvas& k, int x, int y) { Fence(k, x, y, true); },
      [](TCanvas& k, int x, int y) { Sign(k, x, y); },
      [](TCanvas& k, int x, int y) { Barrel(k, x, y); },
      [](TCanvas& k, int x, int y) { Crate(k, x, y); },
      [](TCanvas& k, int x, int y) { Table(k, x, y); },
      [](TCanvas& k, int x, int y) { Chair(k, x, y); },
      [](TCanvas& k, int x, int y) { Grave(k, x, y); },
      [](TCanvas& k, int x, int y) { Stump(k, x, y); },
      [](TCanvas& k, int x, int y) { Well(k, x, y); },
      [](TCanvas& k, int x, int y) { Torch(k, x, y); },
      [](TCanvas& k, int x, int y) { Plant(k, x, y); },
      [](TCanvas& k, int x, int y) { Window(k, x, y); },
      [](TCanvas& k, int x, int y) { Door(k, x, y); },
  };
  // The small things again in several colours, so every upper tile is its own.
  const TRamp tints[] = {Leaf,   Grass, Moss, Teal, Orange, Red,
                         Purple, Gold,  Sky,  Pink, Snow,   Brick};
  for (size_t t = 0; t < std::size(tints); ++t) {
    TRamp r = tints[t];
    // The rocks take a colour five places further on, so they differ from the bush next to them.
    // At t = 7 this wraps round to Leaf, which is replaced by Stone.
    TRamp stone = tints[(t + 5) % std::size(tints)];
    singles.push_back([r](TCanvas& k, int x, int y) { Bush(k, x, y, r, r == Leaf || r == Moss); });
    singles.push_back(
        [stone](TCanvas& k, int x, int y) { Rocks(k, x, y, stone == Leaf ? Stone : stone); });
    singles.push_back([r](TCanvas& k, int x, int y) { Pot(k, x, y, r); });
    singles.push_back([r](TCanvas& k, int x, int y) { Mushroom(k, x, y, r); });
    // A seed for each colour, from 21 on, so the beds differ in layout as well.
    singles.push_back(
        [r, t](TCanvas& k, int x, int y) { Flowers(k, x, y, r, 21 + static_cast<uint32_t>(t)); });
    singles.push_back([r](TCanvas& k, int x, int y) { Banner(k, x, y, r); });
    singles.push_back([r](TCanvas& k, int x, int y) { Rug(k, x, y, r); });
  }
  // Counts the singles used so far, not cells. The loop passes over cells with art already in
  // them, and the remainder starts the list again when it runs out.
  size_t next = 0;
  for (int i = 1; i < 144; ++i)
    if (!upper[i]) upper[i] = singles[next++ % singles.size()];
  // Starts at 1 because upper[0] holds no function and calling it would throw. Tiles up to 47 lie
  // below the lower tiles in the same sheet column: tile 1 is at unit (38, 16). Tile 48 opens the
  // last column at (48, 0).
  for (int i = 1; i < 144; ++i) {
    int cx = ((i + 48) / 96) * 12 + (i % 6) * 2 + 36, cy = ((i + 48) % 96) / 6 * 2;
    upper[i](c, cx * 8, cy * 8);
  }
  return c;
}
