// The start-up logo and the window icon: a lantern over the program's name.
#include "Art.h"

#include <cmath>

namespace {

// All measures are multiples of s. The glow is painted from the widest ring inwards, since each
// smaller disc covers the middle of the one before; its shades rise from 1 to 3.
void Lantern(TCanvas& c, int cx, int cy, int s) {
  // Glow rings behind it.
  for (int r = 7 * s; r > 0; --r)
    c.Ellipse(cx, cy, r, r, Shade(Orange, 1 + (7 * s - r) * 3 / (7 * s)));
  c.Fill(cx - 2 * s, cy - 4 * s, 4 * s, s, Shade(Steel, 4));
  c.Fill(cx - s / 2, cy - 5 * s, s, s, Shade(Steel, 3));
  c.Fill(cx - 2 * s, cy - 3 * s, 4 * s, 6 * s, Shade(Gold, 6));
  c.Fill(cx - s, cy - 2 * s, 2 * s, 4 * s, Shade(Gold, 7));
  c.Fill(cx - s / 2, cy - s, s, 2 * s, White);
  c.Fill(cx - 3 * s, cy + 3 * s, 6 * s, s, Shade(Steel, 4));
  // The right bar moves in by one pixel because the body's last column is cx + 2 * s - 1.
  for (int k : {-2, 2}) c.Fill(cx + k * s - (k > 0 ? 1 : 0), cy - 3 * s, 1, 6 * s, Shade(Steel, 3));
}

} // namespace

TCanvas DrawLogo() {
  TCanvas c(320, 240);
  // The rows run through night steps 2 to 11 only, leaving out the lightest part of the gradient.
  for (int y = 0; y < 240; ++y)
    c.Fill(0, y, 320, 1, static_cast<uint8_t>(NightBase + 2 + y * 10 / 240));
  Lantern(c, 160, 90, 6);
  const std::string name = "MOLVEN";
  int x = (320 - TCanvas::TextWidth(name, 5)) / 2;
  // The dark copy, two pixels right and down, must come first so that the gold letters cover it.
  c.Text(x + 2, 170, name, Outline, 5);
  c.Text(x, 168, name, Shade(Gold, 6), 5);
  c.Text((320 - TCanvas::TextWidth("PLAYER")) / 2, 212, "PLAYER", Shade(Snow, 5));
  return c;
}

TCanvas DrawIcon() {
  TCanvas c(32, 32);
  c.Ball(16, 16, 15, 15, Navy, 1);
  Lantern(c, 16, 17, 2);
  c.OutlineArea(0, 0, 32, 32);
  return c;
}
