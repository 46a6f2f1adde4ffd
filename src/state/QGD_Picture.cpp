/*
 * Shows numbered pictures and moves, zooms, tints, spins and waves them frame by frame. Show sets
 * the current values together with their targets and loads the image, Move sets new targets and a
 * frame count, and Update closes the gap bit by bit until the count runs out. Each image is
 * decoded into two sheets, so that the top and bottom halves can have their own transparency. The
 * pixels are not among the described fields, so a load decodes the image again from FileName. The
 * catalogue at the end passes each call on to its items.
 */
#include "state/QGD_Picture.h"

#include "data/RuntimeData.h"
#include "platform/SysUtils.h"
#include "state/QGD_Screen.h"

#include <cassert>
#include <cmath>

TLink<TQorgPicture> QorgPicture("QorgPicture");

namespace {

// Dividing by the steps left gives an even pace: from 0 to 100 with d = 4, 3, 2, 1 the value goes
// 25, 50, 75, 100. A d of 1 lands on the target, and d must not be 0.
void Approach(double& value, double target, double d) {
  value += (target - value) / d;
}

// Turns a percentage into an opacity of 0..255: 0 gives 255, 20 gives 204 and 100 gives 0.
int OpacityOf(double transparency) {
  return RoundEven(255 - transparency * 255 / 100);
}

} // namespace

TQorgPictureItem::TQorgPictureItem(int32_t id) : TCatalogItem(id) {
  UpperSheet.AutoSize = true;
  LowerSheet.AutoSize = true;
  // Drawn every frame, and each holds half of the picture: their colours and inked rows are kept.
  UpperSheet.KeepColours = true;
  LowerSheet.KeepColours = true;
  TQorgPictureItem::Clear();
}

// For positions, zoom and tones, the number passed here equals what Clear sets, so the two have to
// be changed together. The zoom and tone targets are integers although the current values are
// doubles.
void TQorgPictureItem::DescribeField(int chunkId, TCatalogVarData& data, bool) {
  switch (chunkId) {
  case 1:
    data.InitString(&FileName, true, "file");
    break;
  case 2:
    data.InitDouble(&StartX, 0, "startX");
    break;
  case 3:
    data.InitDouble(&StartY, 0, "startY");
    break;
  case 4:
    data.InitDouble(&X, 0, "x");
    break;
  case 5:
    data.InitDouble(&Y, 0, "y");
    break;
  case 6:
    data.InitBoolean(&FixedToMap, 0, "fixedToMap");
    break;
  case 7:
    data.InitDouble(&Magnification, 100, "magnification");
    break;
  case 8:
    data.InitDouble(&TopTransparency, 0, "topTransparency");
    break;
  case 9:
    data.InitBoolean(&TransparentColor, 0, "transparentColor");
    break;
  case 11:
    data.InitDouble(&Red, 100, "red");
    break;
  case 12:
    data.InitDouble(&Green, 100, "green");
    break;
  case 13:
    data.InitDouble(&Blue, 100, "blue");
    break;
  case 14:
    data.InitDouble(&Saturation, 100, "saturation");
    break;
  case 15:
    data.InitInteger(&Effect, 0, "effect");
    break;
  case 16:
    data.InitDouble(&Power, 0, "power");
    break;
  case 18:
    data.InitDouble(&BottomTransparency, 0, "bottomTransparency");
    break;
  case 31:
    data.InitDouble(&TargetX, 0, "targetX");
    break;
  case 32:
    data.InitDouble(&TargetY, 0, "targetY");
    break;
  case 33:
    data.InitInteger(&TargetMagnification, 100, "targetMagnification");
    break;
  case 34:
    data.InitInteger(&TargetTopTransparency, 0, "targetTopTransparency");
    break;
  case 35:
    data.InitInteger(&TargetBottomTransparency, 0, "targetBottomTransparency");
    break;
  case 41:
    data.InitInteger(&TargetRed, 100, "targetRed");
    break;
  case 42:
    data.InitInteger(&TargetGreen, 100, "targetGreen");
    break;
  case 43:
    data.InitInteger(&TargetBlue, 100, "targetBlue");
    break;
  case 44:
    data.InitInteger(&TargetSaturation, 100, "targetSaturation");
    break;
  case 46:
    data.InitInteger(&TargetPower, 0, "targetPower");
    break;
  case 51:
    data.InitInteger(&Frames, 0, "frames");
    break;
  case 52:
    data.InitDouble(&Angle, 0, "angle");
    break;
  case 53:
    data.InitInteger(&WavePhase, 0, "wavePhase");
    break;
  default:
    break;
  }
}

void TQorgPictureItem::Clear() {
  TCatalogItem::Clear();
  FileName.clear();
  StartX = StartY = X = Y = 0;
  FixedToMap = TransparentColor = 0;
  Magnification = 100;
  TopTransparency = BottomTransparency = 0;
  Red = Green = Blue = Saturation = 100;
  Effect = peNone;
  Power = 0;
  TargetX = TargetY = 0;
  TargetMagnification = 100;
  TargetTopTransparency = TargetBottomTransparency = 0;
  TargetRed = TargetGreen = TargetBlue = TargetSaturation = 100;
  TargetPower = 0;
  Frames = 0;
  Angle = 0;
  WavePhase = 0;
}

void TQorgPictureItem::LoadFromStream(TMemoryStream& stream) {
  TCatalogItem::LoadFromStream(stream);
  LoadImage();
}

void TQorgPictureItem::LoadImage() {
  if (FileName.empty()) return;
  // A script that shows the picture it shows again every frame keeps its decoded sheets.
  if (FileName == SheetsFile && TransparentColor == SheetsTransparent) return;
  // Forgotten before the file is looked up and noted again only after both sheets are filled. If
  // something throws in between, the next call does not take half-loaded sheets for a finished
  // picture.
  SheetsFile.clear();
  const std::string fileName = FindResourceFile(FileName, "Picture", ImageExtensions);
  if (fileName.empty()) throw EFOpenError(CannotOpenFileText(FileName));
  // Both sheets come from one decoding of the file.
  TPlatformBitmap bitmap;
  UpperSheet.Clear();
  LoadImageFile(bitmap, fileName);
  UpperSheet.LoadFromBitmap(bitmap);
  LowerSheet.Clear();
  LowerSheet.LoadFromBitmap(bitmap);
  UpperSheet.Transparent = LowerSheet.Transparent = TransparentColor != 0;
  SheetsFile = FileName;
  SheetsTransparent = TransparentColor;
  // Without a transparent colour both sheets keep the whole image, and Draw uses just the upper
  // one.
  if (!TransparentColor) return;
  // The upper sheet keeps the top half, the lower one the bottom half with an odd middle row.
  const int h = UpperSheet.Height(), w = UpperSheet.Width();
  // With a height of 5 the split is at row 2: the upper sheet keeps rows 0 and 1, the lower one
  // rows 2 to 4, so the halves never overlap.
  UpperSheet.FillRect({0, h / 2, w, h}, 0);
  LowerSheet.FillRect({0, 0, w, h / 2}, 0);
}

void TQorgPictureItem::Show(const std::string& file, double x, double y, bool fixed,
                            double magnification, double topTransparency, double bottomTransparency,
                            bool transparentColor, double red, double green, double blue,
                            double saturation, int effect, double power) {
  FileName = file;
  StartX = X = TargetX = x;
  StartY = Y = TargetY = y;
  FixedToMap = fixed ? 1 : 0;
  Magnification = magnification;
  TopTransparency = topTransparency;
  BottomTransparency = bottomTransparency;
  TransparentColor = transparentColor ? 1 : 0;
  Red = red;
  Green = green;
  Blue = blue;
  Saturation = saturation;
  Effect = effect;
  // Without an effect the power has to be 0, because Update takes a leftover power as a rotation
  // that still has to finish its turn.
  Power = effect == peNone ? 0 : power;
  SetTargets(magnification, topTransparency, bottomTransparency, red, green, blue, saturation);
  TargetPower = RoundEven(Power);
  Frames = 0;
  Angle = 0;
  WavePhase = 0;
  // Comes last because it needs the new FileName and TransparentColor. If the file cannot be
  // opened, the other values have already changed.
  LoadImage();
}

void TQorgPictureItem::SetTargets(double magnification, double topTransparency,
                                  double bottomTransparency, double red, double green, double blue,
                                  double saturation) {
  // Rounding means a picture shown at 99.6 percent goes to 100 at its next Update, where Frames is
  // 0 and the whole gap is closed.
  TargetMagnification = RoundEven(magnification);
  TargetTopTransparency = RoundEven(topTransparency);
  TargetBottomTransparency = RoundEven(bottomTransparency);
  TargetRed = RoundEven(red);
  TargetGreen = RoundEven(green);
  TargetBlue = RoundEven(blue);
  TargetSaturation = RoundEven(saturation);
}

void TQorgPictureItem::Move(double x, double y, double magnification, double topTransparency,
                            double bottomTransparency, double red, double green, double blue,
                            double saturation, int effect, double power, int frames) {
  if (FixedToMap) {
    // The target keeps the offset the map view has given the picture since the last move.
    StartX = X;
    StartY = Y;
    TargetX = x + (TargetX - X);
    TargetY = y + (TargetY - Y);
  } else {
    TargetX = x;
    TargetY = y;
  }
  SetTargets(magnification, topTransparency, bottomTransparency, red, green, blue, saturation);
  // The same effect glides to its new power. A wave that is switched off stays a wave while its
  // power sinks to 0.
  if (effect != peNone && effect == Effect) {
    TargetPower = RoundEven(power);
  } else if (effect == peNone && Effect == peWave) {
    TargetPower = 0;
  } else if (effect == peNone && Effect == peRotation) {
    // Power is kept on purpose: Update needs it to carry the picture round to angle 0.
    Effect = peNone;
  } else if (effect != peNone) {
    // A different effect starts at full power at once, with no glide from the old one.
    Effect = effect;
    Power = power;
    TargetPower = RoundEven(power);
  }
  // With 0 frames the next Update jumps straight to the targets.
  Frames = frames;
}

void TQorgPictureItem::Erase() {
  FileName.clear();
  // Without this, showing the same file again would match the remembered name and keep the emptied
  // sheets.
  SheetsFile.clear();
  UpperSheet.SetSize(0, 0);
  LowerSheet.SetSize(0, 0);
}

void TQorgPictureItem::Update() {
  // Counted down before the divisor is made, so a move of 3 frames divides by 3, 2 and 1 and ends
  // on its target.
  if (Frames > 0) --Frames;
  const double d = Frames + 1;
  Approach(X, TargetX, d);
  Approach(Y, TargetY, d);
  Approach(Magnification, TargetMagnification, d);
  Approach(TopTransparency, TargetTopTransparency, d);
  Approach(BottomTransparency, TargetBottomTransparency, d);
  Approach(Red, TargetRed, d);
  Approach(Green, TargetGreen, d);
  Approach(Blue, TargetBlue, d);
  Approach(Saturation, TargetSaturation, d);
  switch (Effect) {
  case peNone: {
    // A rotation switched off turns on while the move lasts longer than a turn, then
    // finishes its turn and stops at angle 0.
    const int speed = static_cast<int>(Power);
    // A power below 1 is cut to 0 and counts as no rotation, which also keeps the next line from
    // dividing by zero.
    if (speed <= 0) break;
    // The frames a full turn takes: 32 at speed 8.
    const int m = 256 / speed;
    if (m < Frames || Angle > 0) {
      // Takes off whole turns first, so 600 becomes 88 and the test for 256 below finds the end of
      // the current turn.
      Angle -= 256 * std::trunc(Angle / 256);
      Angle += Power;
      if (m >= Frames && Angle >= 256) Angle = 0;
    }
    break;
  }
  case peRotation:
    Approach(Power, TargetPower, d);
    // Grows without wrapping here, as Draw reduces it to one turn.
    Angle += Power;
    break;
  case peWave:
    Approach(Power, TargetPower, d);
    // Draw uses the phase modulo 256, so a wave repeats every 32 frames.
    WavePhase += 8;
    break;
  default:
    break;
  }
}

void TQorgPictureItem::Draw(TVistrelBoard& board) {
  // Both sheets come from the same bitmap, so an empty lower one means that there is no picture to
  // draw.
  if (LowerSheet.Width() == 0) return;
  const TScreenLook screen = QorgScreen->GetLook();
  const int cx = RoundEven(X) + screen.ShakeX, cy = RoundEven(Y) + screen.ShakeY;
  // The second modulo brings negative angles into 0..255: -10 becomes 246.
  const int angle = ((RoundEven(Angle) % 256) + 256) % 256;
  const double zoom = Magnification / 100;
  auto drawSheet = [&](TVistrelSheet& sheet, double transparency) {
    sheet.ColorControl2.SetToneAndFlash(RoundEven(Red), RoundEven(Green), RoundEven(Blue),
                                        RoundEven(Saturation), screen.FlashRed, screen.FlashGreen,
                                        screen.FlashBlue, screen.FlashStrength, true);
    sheet.Opacity = OpacityOf(transparency);
    const TPlatformRect source = sheet.GetBoundsRect();
    const int hw = sheet.Width() / 2, hh = sheet.Height() / 2;
    if (Effect == peWave)
      board.WaveDraw(cx, cy, sheet, source, hw, hh, RoundEven(Power * 4), 32, WavePhase & 255,
                     zoom);
    else if (Effect == peRotation || (Effect == peNone && angle != 0))
      board.RotateDraw(cx, cy, sheet, source, hw, hh, angle, zoom);
    else if (Effect == peNone)
      board.ZoomDraw(cx, cy, sheet, source, hw, hh, zoom);
  };
  drawSheet(UpperSheet, TopTransparency);
  // Drawn only when the image was split. Otherwise the upper sheet already shows all of it.
  if (TransparentColor) drawSheet(LowerSheet, BottomTransparency);
}

// Start, current and target positions shift together, so a move under way keeps its remaining
// distance while the map scrolls. Pictures that are not fixed to the map stay put.
void TQorgPictureItem::ShiftX(double dx) {
  if (!FixedToMap) return;
  StartX += dx;
  X += dx;
  TargetX += dx;
}

void TQorgPictureItem::ShiftY(double dy) {
  if (!FixedToMap) return;
  StartY += dy;
  Y += dy;
  TargetY += dy;
}

void TQorgPictureItem::ScrollLeft(int n) {
  // The amount is in 1/16 pixels, so 32 moves the picture by 2 pixels, to the right when the view
  // goes left.
  ShiftX(n / 16.0);
}
void TQorgPictureItem::ScrollRight(int n) {
  ShiftX(-n / 16.0);
}
void TQorgPictureItem::ScrollUp(int n) {
  ShiftY(n / 16.0);
}
void TQorgPictureItem::ScrollDown(int n) {
  ShiftY(-n / 16.0);
}

void TQorgPicture::LoadFromStream(TMemoryStream& stream) {
  TCatalogOf<TQorgPictureItem>::LoadFromStream(stream);
  // Fills in the ids that the record did not contain, so that GetByID finds each of them after a
  // load.
  CreatePictures();
}

void TQorgPicture::CreatePictures() {
  for (int id = 1; id <= PictureCount; ++id) GetOrCreate(id);
}

TQorgPictureItem* TQorgPicture::GetByID(int32_t id) const {
  TQorgPictureItem* item = FindItem(id);
  // The assert vanishes when NDEBUG is defined, so callers have to keep to valid ids themselves.
  assert(item && "picture ids 1..50 always exist");
  return item;
}

void TQorgPicture::Update() {
  ForEach([](TQorgPictureItem& p) { p.Update(); });
}
void TQorgPicture::Draw(TVistrelBoard& board) {
  ForEach([&](TQorgPictureItem& p) { p.Draw(board); });
}
void TQorgPicture::EraseAll() {
  // Only empties the items. They stay in the catalogue, so pointers from GetByID remain valid.
  ForEach([](TQorgPictureItem& p) { p.Erase(); });
}
void TQorgPicture::ScrollLeft(int n) {
  ForEach([n](TQorgPictureItem& p) { p.ScrollLeft(n); });
}
void TQorgPicture::ScrollRight(int n) {
  ForEach([n](TQorgPictureItem& p) { p.ScrollRight(n); });
}
void TQorgPicture::ScrollUp(int n) {
  ForEach([n](TQorgPictureItem& p) { p.ScrollUp(n); });
}
void TQorgPicture::ScrollDown(int n) {
  ForEach([n](TQorgPictureItem& p) { p.ScrollDown(n); });
}
