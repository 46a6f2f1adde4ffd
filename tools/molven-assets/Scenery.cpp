// Full-screen and large pictures: title, game over, the frame overlay, panoramas, battle
// backdrops and event pictures.
#include "Art.h"

#include <algorithm>
#include <cmath>

namespace {

// A ridge line of hills: height at x from a few summed waves.
int Ridge(int x, double a, double b, double c, int base) {
  // Rows count downward, so a smaller result is a higher hill. The waves add at most a + 1.4 * b
  // either way, and the cast drops the fraction toward zero before base is added.
  return base + static_cast<int>(a * std::sin(x * 0.021 + c) + b * std::sin(x * 0.057 + 2 * c) +
                                 b * 0.4 * std::sin(x * 0.13 + c));
}

// Each column is filled from its ridge down to the bottom edge, so a later call covers whatever
// lies below its own ridge. Ranges must therefore be drawn from the farthest to the nearest.
void Mountains(TCanvas& img, int base, TRamp ramp, int level, double phase, double height) {
  for (int x = 0; x < img.Width; ++x) {
    int top = Ridge(x, height, height / 3, phase, base);
    for (int y = std::max(0, top); y < img.Height; ++y) {
      // The two rows at the ridge are one level lighter. The test uses the unclamped top, so a
      // ridge cut off by the upper edge gets no false highlight there.
      int l = level + ((y - top) < 2 ? 1 : 0);
      img.Set(x, y, Shade(ramp, l));
    }
  }
}

void Stars(TCanvas& img, int count, int maxY, uint32_t seed) {
  TRandom rng(seed);
  for (int k = 0; k < count; ++k) {
    int x = rng.Below(img.Width), y = rng.Below(maxY);
    img.Set(x, y, rng.Chance(20) ? White : Shade(Snow, 5));
  }
}

// The ground is the first row below the walls. The towers stand out 6 pixels on both sides of the
// 60-pixel wall, so the whole spans x0 - 6 to x0 + 65.
void Castle(TCanvas& img, int x0, int ground, uint8_t c, uint8_t window) {
  img.Fill(x0, ground - 40, 60, 40, c);
  for (int t = 0; t < 3; ++t) {
    int tx = x0 - 6 + t * 28;
    // The middle tower starts 12 rows higher and is 12 rows taller, which keeps its foot on the
    // ground; its roof and window take the same offset.
    img.Fill(tx, ground - 64 + (t == 1 ? -12 : 0), 16, 64 + (t == 1 ? 12 : 0), c);
    for (int k = 0; k < 8; ++k)
      img.Fill(tx + 8 - k, ground - 72 + (t == 1 ? -12 : 0) + k, 2 * k, 1, c);
    img.Fill(tx + 6, ground - 50 + (t == 1 ? -12 : 0), 3, 5, window);
  }
  for (int k = 0; k < 60; k += 8) img.Fill(x0 + k, ground - 44, 5, 4, c);
  img.Fill(x0 + 24, ground - 16, 12, 16, Shade(Night, 0));
  img.Fill(x0 + 10, ground - 30, 3, 5, window);
  img.Fill(x0 + 46, ground - 30, 3, 5, window);
}

void Clouds(TCanvas& img, int count, uint32_t seed, TRamp ramp) {
  TRandom rng(seed);
  for (int k = 0; k < count; ++k) {
    int cx = rng.Below(img.Width), cy = 10 + rng.Below(img.Height / 2);
    int w = 16 + rng.Below(30);
    for (int b = 0; b < 4; ++b) {
      // The first puffs lie left of cx and can be negative: cx 5 and w 30 give -15 for b = 0.
      // Adding the width before the remainder turns that into 305 on a 320-pixel canvas.
      int bx = cx + (b - 2) * w / 3, r = w / 3 + (b % 2) * 3;
      // Each puff is drawn twice, a width apart, so the panorama tiles sideways.
      for (int shift : {0, -img.Width, img.Width})
        img.Ball((bx + img.Width) % img.Width + shift, cy, r, r / 2 + 2, ramp, 2);
    }
  }
}

void Title(TCanvas& img, const std::string& text, int y, TRamp ramp, int scale) {
  int w = TCanvas::TextWidth(text, scale);
  int x = (img.Width - w) / 2;
  img.Text(x + scale, y + scale, text, Outline, scale);
  // Letters shaded from light at the top to deep at the bottom.
  TCanvas ink(img.Width, img.Height);
  // The text is drawn on an empty canvas as a mask, since one call inks it in a single colour.
  // Where the mask is set, the level falls with the row: at scale 6 it goes from 7 in the top row
  // to 3 in row 41.
  ink.Text(x, y, text, White, scale);
  for (int j = 0; j < img.Height; ++j)
    for (int i = 0; i < img.Width; ++i)
      if (ink.Get(i, j)) img.Set(i, j, Shade(ramp, 7 - (j - y) * 5 / (7 * scale)));
}

} // namespace

TCanvas DrawTitle() {
  TCanvas img(320, 240);
  // The dusk ramp is used up to its entry 31, reached at row 165; the clamp holds that entry for
  // the rows below, where row 239 would otherwise give 44.
  for (int y = 0; y < 240; ++y)
    img.Fill(0, y, 320, 1, static_cast<uint8_t>(DuskBase + std::min(31, y * 32 / 170)));
  Stars(img, 90, 80, 5);
  img.Ellipse(250, 50, 14, 14, Shade(Gold, 7));
  // A disc in one dusk shade, shifted right and up, covers part of the gold one and leaves a
  // crescent.
  img.Ellipse(255, 46, 12, 12, static_cast<uint8_t>(DuskBase + 5));
  Mountains(img, 150, Purple, 2, 0.7, 18);
  Mountains(img, 175, Night, 2, 2.1, 12);
  Castle(img, 200, 190, Shade(Night, 0), Shade(Gold, 6));
  // The nearest hills follow the castle so that they overlap its foot wherever their ridge rises
  // above row 190.
  Mountains(img, 195, Leaf, 0, 4.0, 6);
  Title(img, "MOLVEN", 40, Gold, 6);
  img.Text((320 - TCanvas::TextWidth("A DEMO ADVENTURE")) / 2, 100, "A DEMO ADVENTURE",
           Shade(Snow, 6));
  return img;
}

TCanvas DrawGameOver() {
  TCanvas img(320, 240);
  img.Gradient(0, 0, 320, 110, Night, 0, 3, true);
  img.Gradient(0, 110, 320, 130, Brick, 1, 3, true);
  Mountains(img, 170, Night, 1, 1.3, 10);
  // A sword left in the ground.
  img.Fill(157, 120, 6, 60, Shade(Steel, 4));
  img.Fill(157, 120, 2, 60, Shade(Steel, 6));
  img.Fill(146, 114, 28, 5, Shade(Gold, 4));
  img.Fill(157, 100, 6, 14, Shade(Wood, 3));
  img.Ellipse(160, 98, 4, 4, Shade(Gold, 5));
  img.OutlineArea(140, 90, 40, 95);
  Title(img, "GAME OVER", 40, Red, 4);
  return img;
}

TCanvas DrawFrameOverlay() {
  TCanvas img(320, 240);
  for (int k = 0; k < 6; ++k) {
    // Rings 1 to 4 get the wood levels 3, 4, 2 and 3 between the two dark outlines.
    uint8_t c = k == 0 || k == 5 ? Outline : Shade(Wood, 2 + k % 3);
    img.Frame(k, k, 320 - 2 * k, 240 - 2 * k, c);
  }
  for (int x = 10; x < 310; x += 20)
    img.Fill(x, 2, 2, 2, Shade(Gold, 6)), img.Fill(x, 236, 2, 2, Shade(Gold, 6));
  for (int y = 10; y < 230; y += 20)
    img.Fill(2, y, 2, 2, Shade(Gold, 6)), img.Fill(316, y, 2, 2, Shade(Gold, 6));
  // The corner blocks go on last: the first stud of each side, at 10, lies inside a 14-pixel block
  // and is covered by it.
  for (int cx : {0, 306})
    for (int cy : {0, 226}) {
      img.Fill(cx, cy, 14, 14, Shade(Wood, 4));
      img.Ball(cx + 7, cy + 7, 4, 4, Gold);
    }
  return img;
}

TCanvas DrawPanorama(int kind) {
  if (kind == 0) {
    TCanvas img(320, 240);
    img.Gradient(0, 0, 320, 240, Sky, 7, 3, true);
    Clouds(img, 9, 17, Snow);
    return img;
  }
  if (kind == 1) {
    TCanvas img(160, 120);
    // Five rows share each of the 24 night entries, from 0 at the top to 23 in the last row.
    for (int y = 0; y < 120; ++y)
      img.Fill(0, y, 160, 1, static_cast<uint8_t>(NightBase + y * 24 / 120));
    Stars(img, 60, 120, 23);
    return img;
  }
  // The depths seen from above: veils of violet mist winding over a blue deep, lit enough to
  // read against the cave's grey floor, and far crystals glinting. It repeats both ways, so it
  // can scroll without a seam.
  TCanvas img(160, 160);
  constexpr double Turn = 2 * 3.14159265358979;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      // Each wave completes a whole number of turns over 160 pixels, and a changed period must do
      // so too or a seam appears. The sum stays within -1.4 to 1.4, which the thresholds below cut
      // into bands.
      const double veil = std::sin(Turn * (y / 40.0 + 0.2 * std::sin(Turn * x / 80.0))) +
                          0.4 * std::sin(Turn * (x / 80.0 + y / 160.0));
      // A checkerboard mixes two neighbouring shades in each band. It also continues across the
      // edges because the size is even.
      const bool odd = (x + y) % 2 != 0;
      uint8_t c = Shade(Navy, odd ? 2 : 3);
      if (veil > 1.1)
        c = Shade(Purple, odd ? 6 : 5);
      else if (veil > 0.7)
        c = Shade(Purple, odd ? 5 : 4);
      else if (veil > 0.3)
        c = odd ? Shade(Purple, 3) : Shade(Navy, 4);
      else if (veil > -0.1)
        c = Shade(Navy, odd ? 3 : 4);
      img.Set(x, y, c);
    }
  TRandom rng(29);
  for (int k = 0; k < 40; ++k) {
    const int x = rng.Below(160), y = rng.Below(160), bright = 5 + rng.Below(3);
    img.Set(x, y, bright == 7 ? White : Shade(Teal, bright));
    // Brightness 5 stays a single pixel, while 6 and 7 grow four arms one level dimmer. The arms
    // wrap round the edges: left of x = 0 is 159.
    if (bright > 5)
      for (int d : {-1, 1}) {
        img.Set((x + d + 160) % 160, y, Shade(Teal, bright - 1));
        img.Set(x, (y + d + 160) % 160, Shade(Teal, bright - 1));
      }
  }
  return img;
}

TCanvas DrawBackdrop(int kind) {
  TCanvas img(320, 240);
  if (kind == 0) {
    img.Gradient(0, 0, 320, 120, Sky, 7, 4, true);
    Clouds(img, 5, 29, Snow);
    Mountains(img, 100, Stone, 4, 0.3, 14);
    Mountains(img, 120, Leaf, 3, 1.7, 8);
    TRandom rng(31);
    img.Gradient(0, 130, 320, 110, Grass, 3, 5, true);
    for (int k = 0; k < 900; ++k) {
      // The last possible y is 237, so the darker pixel below it still fits. Both shades rise with
      // nearness, the upper from 4 at row 132 to 6 from row 210.
      int x = rng.Below(320), y = 132 + rng.Below(106);
      img.Set(x, y, Shade(Grass, 4 + (y - 130) / 40));
      img.Set(x, y + 1, Shade(Grass, 2 + (y - 130) / 40));
    }
    // This strip comes last to cover the join between the hills and the meadow.
    img.Gradient(0, 128, 320, 4, Grass, 2, 3);
  } else {
    img.Fill(0, 0, 320, 240, Shade(Stone, 0));
    TRandom rng(37);
    for (int k = 0; k < 18; ++k) {
      // Each stalactite narrows to a single pixel: with w 20 and len 50 it is 21 wide at the top,
      // 11 at row 25 and 1 at row 49.
      int x = rng.Below(320), w = 10 + rng.Below(20), len = 30 + rng.Below(70);
      for (int j = 0; j < len; ++j)
        img.Fill(x - w * (len - j) / len / 2, j, w * (len - j) / len + 1, 1,
                 Shade(Stone, 1 + (j % 9 == 0)));
    }
    img.Gradient(0, 140, 320, 100, Stone, 1, 3, true);
    for (int k = 0; k < 500; ++k) {
      // One draw after the other: the order of a call's arguments differs between compilers.
      const int y = 140 + rng.Below(100), x = rng.Below(320);
      img.Set(x, y, Shade(Stone, 0));
    }
    for (int k = 0; k < 6; ++k) {
      // Here y is the row just below the crystal. Its 12 rows widen from 1 to 7 pixels in steps of
      // three rows and darken from level 6 to 4 in steps of four.
      int x = 20 + rng.Below(280), y = 150 + rng.Below(70);
      for (int j = 0; j < 12; ++j)
        img.Fill(x - j / 3, y - 12 + j, 1 + 2 * (j / 3), 1, Shade(Teal, 6 - j / 4));
    }
  }
  return img;
}

TCanvas DrawPicture(int kind) {
  if (kind == 0) {
    // An emblem with a see-through background.
    TCanvas img(64, 64);
    img.Ball(32, 32, 28, 28, Gold);
    img.Ball(32, 32, 22, 22, Navy, 1);
    for (int k = 0; k < 5; ++k) {
      // Angles start straight up, and b lies two fifths of a turn beyond a, so each line skips a
      // corner and the five form a star.
      double a = -1.5708 + k * 2 * 3.14159265 / 5, b = a + 2 * 2 * 3.14159265 / 5;
      img.Line(32 + static_cast<int>(18 * std::cos(a)), 32 + static_cast<int>(18 * std::sin(a)),
               32 + static_cast<int>(18 * std::cos(b)), 32 + static_cast<int>(18 * std::sin(b)),
               Shade(Gold, 7));
    }
    img.OutlineArea(0, 0, 64, 64);
    return img;
  }
  // A parchment map of the demo lands.
  TCanvas img(160, 96);
  img.Fill(0, 0, 160, 96, Shade(Sand, 5));
  TRandom rng(41);
  for (int k = 0; k < 300; ++k) {
    const int y = rng.Below(96), x = rng.Below(160);
    img.Set(x, y, Shade(Sand, 4));
  }
  // The two green ellipses overlap into one land, so the lake, the stones and the red route must
  // be drawn after them.
  img.Ellipse(60, 50, 40, 26, Shade(Grass, 5));
  img.Ellipse(110, 40, 24, 18, Shade(Grass, 5));
  img.Ellipse(70, 45, 8, 6, Shade(Water, 5));
  for (int k = 0; k < 4; ++k) img.Fill(96 + k * 6, 30 + (k % 2) * 3, 5, 5, Shade(Stone, 3));
  img.Line(40, 60, 100, 44, Shade(Red, 4));
  img.Text(4, 4, "MAP", Shade(Wood, 2));
  img.Frame(0, 0, 160, 96, Shade(Wood, 2));
  return img;
}
