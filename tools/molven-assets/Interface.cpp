// The interface images: System (window skin, cursors, icons, timer digits, text colours) and
// System2 (battle cursors, gauges, digit strip).
#include "Art.h"

namespace {

// Indexed by digit value, with the colon at 10. DrawDigit reads ten rows of six characters without
// checking lengths, so a changed glyph must keep that size.
const char* const Digits[11][10] = {
    {".####.", "##..##", "##..##", "##.###", "######", "###.##", "##..##", "##..##", "##..##",
     ".####."},
    {"..##..", ".###..", "####..", "..##..", "..##..", "..##..", "..##..", "..##..", "..##..",
     "######"},
    {".####.", "##..##", "....##", "....##", "...##.", "..##..", ".##...", "##....", "##....",
     "######"},
    {".####.", "##..##", "....##", "....##", "..###.", "....##", "....##", "....##", "##..##",
     ".####."},
    {"...##.", "..###.", ".####.", "##.##.", "##.##.", "######", "...##.", "...##.", "...##.",
     "...##."},
    {"######", "##....", "##....", "#####.", "....##", "....##", "....##", "....##", "##..##",
     ".####."},
    {".####.", "##..##", "##....", "##....", "#####.", "##..##", "##..##", "##..##", "##..##",
     ".####."},
    {"######", "....##", "....##", "...##.", "...##.", "..##..", "..##..", "..##..", "..##..",
     "..##.."},
    {".####.", "##..##", "##..##", "##..##", ".####.", "##..##", "##..##", "##..##", "##..##",
     ".####."},
    {".####.", "##..##", "##..##", "##..##", ".#####", "....##", "....##", "....##", "##..##",
     ".####."},
    {"......", "......", "..##..", "..##..", "......", "......", "..##..", "..##..", "......",
     "......"},
};

// Eight-pixel arrow pointing up (dir -1) or down (dir 1), 16 wide, with its tip at row tip.
void Arrow(TCanvas& c, int x, int y, int dir, TRamp ramp) {
  // Row r is 2 + 2r pixels wide, centred on columns 7 and 8: the tip covers x + 7 and x + 8, the
  // base x + 3 to x + 12. Counting rows down from y + 6 turns the same shape over, and the shade
  // falls from 6 at the tip to 2 at the base.
  for (int r = 0; r < 5; ++r) {
    int row = dir < 0 ? y + 1 + r : y + 6 - r;
    c.Fill(x + 7 - r, row, 2 + 2 * r, 1, Shade(ramp, 6 - r));
  }
  c.OutlineArea(x, y, 16, 8);
}

// The row alone sets the band. Row 11 gives t = 66, so level 2 throughout; row 31 gives t = 186,
// so level 3, with 4 on every other pixel because 186 % 64 is 58.
void WindowBackground(TCanvas& c) {
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Two shades per band, mixed in a checker, so the stretched skin stays smooth.
      int t = y * 6;
      int level = 1 + t / 64 + (((x + y) & 1) && (t % 64) >= 32 ? 1 : 0);
      c.Set(x, y, Shade(Navy, level));
    }
}

void WindowFrame(TCanvas& c) {
  const int x0 = 32, y0 = 0;
  for (int i = 0; i < 32; ++i) {
    // Ring k lies k pixels in from the edge: dark outline, then light steel, then darker steel.
    for (int k = 0; k < 3; ++k) {
      uint8_t col = k == 0 ? Outline : k == 1 ? Shade(Steel, 6) : Shade(Steel, 3);
      c.Set(x0 + i, y0 + k, col);
      c.Set(x0 + i, y0 + 31 - k, col);
      c.Set(x0 + k, y0 + i, col);
      c.Set(x0 + 31 - k, y0 + i, col);
    }
  }
  // Rounded corners with a small gold stud.
  const int corners[4][2] = {{0, 0}, {31, 0}, {0, 31}, {31, 31}};
  // Runs after the edges because it overwrites pixels they have set. The signs sx and sy point
  // inwards from each corner, so one set of offsets serves all four: at the bottom right both are
  // -1 and the stud's bright pixel lands at (61, 29).
  for (const auto& k : corners) {
    int sx = k[0] ? -1 : 1, sy = k[1] ? -1 : 1;
    int cx = x0 + k[0], cy = y0 + k[1];
    c.Set(cx, cy, 0);
    c.Set(cx + sx, cy, Outline);
    c.Set(cx, cy + sy, Outline);
    c.Set(cx + sx, cy + sy, Shade(Steel, 6));
    c.Set(cx + 2 * sx, cy + 2 * sy, Shade(Gold, 6));
    c.Set(cx + 3 * sx, cy + 2 * sy, Shade(Gold, 4));
    c.Set(cx + 2 * sx, cy + 3 * sy, Shade(Gold, 4));
  }
  // The scroll arrows lie in the hollow middle of the frame, at rows 8 to 15 and 16 to 23.
  Arrow(c, 40, 8, -1, Gold);
  Arrow(c, 40, 16, 1, Gold);
}

// Draws one 32 by 32 cursor image with its left edge at x0. Image 0 is the brighter one, so
// alternating the two makes the selection pulse.
void Cursor(TCanvas& c, int x0, int image) {
  TRamp edge = image == 0 ? Sky : Water;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      bool border = x == 0 || y == 0 || x == 31 || y == 31;
      bool corner = (x == 0 || x == 31) && (y == 0 || y == 31);
      // Skipped corner pixels keep what the canvas already held, which rounds the box.
      if (corner) continue;
      bool inner = x == 1 || y == 1 || x == 30 || y == 30;
      uint8_t col = border  ? Shade(edge, image == 0 ? 7 : 6)
                    : inner ? Shade(edge, image == 0 ? 5 : 4)
                            : Shade(Navy, image == 0 ? 5 : 4);
      c.Set(x0 + x, y, col);
    }
}

void Icons(TCanvas& c) {
  for (int frame = 0; frame < 4; ++frame) {
    int x = 128 + 8 * frame;
    // One lift serves both arrows with opposite signs, so each moves the way it points. In frame 1
    // the green tip is at row 0 and the red tip at row 23; in frame 3 the stems reach rows 7 and
    // 16. These are the limits of their cells, so a larger lift would spill into a neighbour.
    int lift = frame == 1 ? 1 : frame == 3 ? -1 : 0;
    int glow = frame % 2 ? 6 : 5;
    // 0 stronger: green up arrow; 2 weaker: red down arrow.
    for (int r = 0; r < 3; ++r) {
      c.Fill(x + 3 - r, 1 + r - lift, 2 + 2 * r, 1, Shade(Grass, glow));
      c.Fill(x + 3 - r, 16 + 6 - r + lift, 2 + 2 * r, 1, Shade(Red, glow));
    }
    c.Fill(x + 3, 4 - lift, 2, 3, Shade(Grass, glow - 1));
    c.Fill(x + 3, 17 + lift, 2, 3, Shade(Red, glow - 1));
    // 1 equal: two bars.
    c.Fill(x + 1, 10, 6, 1, Shade(Grey, glow + 1));
    c.Fill(x + 1, 13, 6, 1, Shade(Grey, glow + 1));
    // 3 equipped: a gold "E".
    c.Fill(x + 2, 25, 4, 1, Shade(Gold, glow + 1));
    c.Fill(x + 2, 25, 1, 6, Shade(Gold, glow + 1));
    c.Fill(x + 2, 27, 3, 1, Shade(Gold, glow));
    c.Fill(x + 2, 30, 4, 1, Shade(Gold, glow - 1));
    for (int k = 0; k < 4; ++k) c.OutlineArea(x, 8 * k, 8, 8);
  }
}

void AirshipShadow(TCanvas& c) {
  c.Ellipse(128 + 8, 32 + 10, 7, 4, Outline);
  c.Ellipse(144 + 8, 32 + 10, 4, 2, Outline);
}

// Twenty 16 by 16 swatches, ten to a row from y = 48; number 13, for example, is at (48, 64).
void TextColours(TCanvas& c) {
  static const TRamp ramps[20] = {Grey,   Sky,   Orange, Stone, Gold,  Red,   Grass,
                                  Purple, Teal,  Leaf,   Pink,  Tan,   Water, Snow,
                                  Sand,   Brick, Steel,  Moss,  Blond, Skin};
  for (int n = 0; n < 20; ++n) {
    int x = 16 * (n % 10), y = 48 + 16 * (n / 10);
    // Number 3 is kept dark, shades 4 to 3, where the others run from 7 to 4.
    int top = n == 3 ? 4 : 7, bottom = n == 3 ? 3 : 4;
    // The top four rows stay at the lightest shade and the fade takes the remaining twelve.
    c.Gradient(x, y, 16, 4, ramps[n], top, top);
    c.Gradient(x, y + 4, 16, 12, ramps[n], top, bottom);
  }
}

// One digit ('0'..'9' or ':') of the 6x10 font, lit in its upper half.
void DrawDigit(TCanvas& c, int x, int y, char digit, TRamp ramp) {
  int d = digit == ':' ? 10 : digit - '0';
  // Other characters draw nothing. Blank glyph pixels are left alone too, so the background shows
  // through.
  if (d < 0 || d > 10) return;
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 6; ++i)
      if (Digits[d][j][i] == '#') c.Set(x + i, y + j, Shade(ramp, j < 5 ? 7 : 5));
}

} // namespace

// The top 32 rows hold the skin, frame, two cursors and icons from left to right; rows 32 to 47
// the flat colours, digits and shadows; rows 48 to 79 the text colours. The blocks do not overlap.
TCanvas DrawSystem() {
  TCanvas c(160, 80);
  WindowBackground(c);
  WindowFrame(c);
  Cursor(c, 64, 0);
  Cursor(c, 96, 1);
  Icons(c);
  // The scenes' background colour at (0, 32) and the text shadow at (16, 32).
  c.Fill(0, 32, 16, 16, Shade(Navy, 1));
  c.Fill(16, 32, 16, 16, Outline);
  // Each six-pixel glyph sits one column into an eight-pixel cell. The colon's cell ends at x =
  // 119, short of the airship shadows at 128.
  for (int d = 0; d <= 10; ++d) {
    int x = 32 + 8 * d;
    DrawDigit(c, x + 1, 35, d == 10 ? ':' : static_cast<char>('0' + d), Grey);
    c.OutlineArea(x, 32, 8, 16);
  }
  AirshipShadow(c);
  TextColours(c);
  return c;
}

TCanvas DrawSystem2() {
  TCanvas c(80, 96);
  for (int f = 0; f < 3; ++f) {
    // Target cursor: a bouncing gold arrow pointing down.
    int x = 16 * f, drop = f;
    // Rows narrow from 12 pixels to 2 and darken from shade 7 to 2. With the largest drop, 2, the
    // tip is at row 10, still inside the 16-row cell.
    for (int r = 0; r < 6; ++r)
      c.Fill(x + 8 - (6 - r), 3 + drop + r, 2 * (6 - r), 1, Shade(Gold, 7 - r));
    c.Fill(x + 6, 1 + drop, 4, 2, Shade(Gold, 6));
    c.OutlineArea(x, 0, 16, 16);
    // Hero marker: a small white gem that pulses.
    c.Ellipse(x + 8, 16 + 8, 3 + (f == 1), 4, Shade(Sky, 5 + f));
    // The highlight lies within the gem, so it has to be set after the ellipse.
    c.Set(x + 7, 16 + 6, White);
    c.OutlineArea(x, 16, 16, 16);
  }
  static const TRamp gauges[3] = {Red, Water, Gold};
  // Each gauge takes a 16-row band: left cap, stretchable middle and right cap at columns 10 to
  // 37, then two fill tiles at 48 and 64.
  for (int k = 0; k < 3; ++k) {
    int y = 32 + 16 * k;
    // Bar rows 5..10: frame in outline, inside dark; caps rounded.
    c.Fill(10, y + 6, 6, 4, Shade(Grey, 1));
    c.Fill(11, y + 5, 5, 1, Outline);
    c.Fill(11, y + 10, 5, 1, Outline);
    // Painted over the dark inside drawn above. The top and bottom lines start at column 11, so
    // column 10 stays blank at their height and the cap looks round.
    c.Fill(10, y + 6, 1, 4, Outline);
    c.Fill(16, y + 5, 16, 1, Outline);
    c.Fill(16, y + 10, 16, 1, Outline);
    c.Fill(16, y + 6, 16, 4, Shade(Grey, 1));
    c.Fill(32, y + 6, 6, 4, Shade(Grey, 1));
    c.Fill(32, y + 5, 5, 1, Outline);
    c.Fill(32, y + 10, 5, 1, Outline);
    c.Fill(37, y + 6, 1, 4, Outline);
    // The fill covers rows 6 to 9, exactly the inside of the bar; the second tile is two shades
    // lighter than the first.
    for (int j = 0; j < 4; ++j) {
      c.Fill(48, y + 6 + j, 16, 1, Shade(gauges[k], 5 - j));
      c.Fill(64, y + 6 + j, 16, 1, Shade(gauges[k], 7 - j));
    }
  }
  for (int d = 0; d < 10; ++d) {
    DrawDigit(c, 8 * d + 1, 83, static_cast<char>('0' + d), Grey);
    c.OutlineArea(8 * d, 80, 8, 16);
  }
  return c;
}
