/*
 * Holds the state of the screen-wide effects and moves it one step per Update: tone, flash, shake,
 * a playing animation, then weather particles. The setters record a goal and a frame count; Update
 * does the gradual part, and GetLook hands rounded values to the drawers. DrawAnimation and
 * DrawWeather read the same state when the picture is made, shifted by the shake. The weather
 * pictures are built once in the constructor, and RefreshWeather recolours the fog sheet for fog
 * or sandstorm. After a load, ResolveAnimationTarget has to restore what a playing animation
 * needs.
 */
#include "state/QGD_Screen.h"

#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "platform/Random.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_Ship.h"

#include <algorithm>

TLink<TQorgScreen> QorgScreen("QorgScreen");

namespace {

constexpr int FogOpacities1[3] = {32, 64, 96};
constexpr int FogOpacities2[3] = {64, 80, 160};

// The twelve copies of a map-sized picture that cover the screen wherever the layer is.
template <class F> void ForEachTile(F draw) {
  // Offsets run from -320 to 320 across and from -160 to 320 down. With the layer at 0..319 by
  // 0..159, the copies start at or before the top left corner and reach at least 640 by 480, so no
  // gap opens when the layer wraps.
  for (int i = -1; i <= 2; ++i)
    for (int j = -1; j <= 1; ++j) draw(320 * j, 160 * i);
}

} // namespace

TQorgScreen::TQorgScreen() {
  WeatherSheet.SetSize(6, 26);
  WeatherSheet.Transparent = true;
  WeatherSheet.SetPaletteEntry(1, 255, 255, 255);
  // A slanted streak for rain: column 5 in rows 0 to 3, one column further left per four rows,
  // down to column 0 in rows 20 to 23. The slope matches the rain step in UpdateWeather, 1 left
  // for 4 down.
  for (int row = 0; row < 24; ++row) WeatherSheet.GetScanLine(row)[5 - row / 4] = 1;
  for (int row = 24; row < 26; ++row)
    WeatherSheet.GetScanLine(row)[0] = WeatherSheet.GetScanLine(row)[1] = 1;
  WeatherSheet.UpdatePalette();
  FogSheet.SetSize(16, 18);
  for (int row = 0; row < 16; ++row)
    for (int x = 0; x < 16; ++x) FogSheet.GetScanLine(row)[x] = static_cast<uint8_t>(R(3) + 1);
  // Four grains of two pixels for the sandstorm, in entries 4 to 7. Fog recolours entries 1 to 3
  // and leaves these alone.
  for (int row = 16; row < 18; ++row)
    for (int x = 0; x < 4; ++x) FogSheet.GetScanLine(row)[x] = static_cast<uint8_t>(4 + x);
  FogSheet.UpdatePalette();
  // Drawn many times a frame: their finished colours are kept.
  WeatherSheet.KeepColours = true;
  FogSheet.KeepColours = true;
  TQorgScreen::Clear();
}

// The chunk number ties a stored value to its field. The defaults equal what Clear sets, 100 for
// tone and 0 for the rest, so the two must change together.
void TQorgScreen::DescribeField(int chunkId, TCatalogVarData& data, bool) {
  switch (chunkId) {
  case 1:
    data.InitInteger(&ToneTargetRed, 100, "toneTargetRed");
    break;
  case 2:
    data.InitInteger(&ToneTargetGreen, 100, "toneTargetGreen");
    break;
  case 3:
    data.InitInteger(&ToneTargetBlue, 100, "toneTargetBlue");
    break;
  case 4:
    data.InitInteger(&ToneTargetSaturation, 100, "toneTargetSaturation");
    break;
  case 11:
    data.InitDouble(&ToneRed, 100, "toneRed");
    break;
  case 12:
    data.InitDouble(&ToneGreen, 100, "toneGreen");
    break;
  case 13:
    data.InitDouble(&ToneBlue, 100, "toneBlue");
    break;
  case 14:
    data.InitDouble(&ToneSaturation, 100, "toneSaturation");
    break;
  case 15:
    data.InitInteger(&ToneFrames, 0, "toneFrames");
    break;
  case 20:
    data.InitInteger(&FlashMode, 0, "flashMode");
    break;
  case 21:
    data.InitInteger(&FlashRed, 0, "flashRed");
    break;
  case 22:
    data.InitInteger(&FlashGreen, 0, "flashGreen");
    break;
  case 23:
    data.InitInteger(&FlashBlue, 0, "flashBlue");
    break;
  case 24:
    data.InitDouble(&FlashLevel, 0, "flashLevel");
    break;
  case 25:
    data.InitInteger(&FlashFrames, 0, "flashFrames");
    break;
  case 30:
    data.InitInteger(&ShakeMode, 0, "shakeMode");
    break;
  case 31:
    data.InitInteger(&ShakeStrength, 0, "shakeStrength");
    break;
  case 32:
    data.InitInteger(&ShakeSpeed, 0, "shakeSpeed");
    break;
  case 33:
    data.InitInteger(&ShakeX, 0, "shakeX");
    break;
  case 34:
    data.InitInteger(&ShakeY, 0, "shakeY");
    break;
  case 35:
    data.InitInteger(&ShakeFrames, 0, "shakeFrames");
    break;
  case 41:
    data.InitInteger(&LayerX, 0, "layerX");
    break;
  case 42:
    data.InitInteger(&LayerY, 0, "layerY");
    break;
  case 43:
    data.InitInteger(&AnimationID, 0, "animationId");
    break;
  case 44:
    data.InitInteger(&AnimationTarget, 0, "animationTarget");
    break;
  case 45:
    data.InitInteger(&AnimationTick, 0, "animationTick");
    break;
  case 46:
    data.InitBoolean(&AnimationPlaying, 0, "animationPlaying");
    break;
  case 47:
    data.InitBoolean(&AnimationWholeMap, 0, "animationWholeMap");
    break;
  case 48:
    data.InitInteger(&Weather, 0, "weather");
    break;
  case 49:
    data.InitInteger(&WeatherStrength, 0, "weatherStrength");
    break;
  default:
    break;
  }
}

void TQorgScreen::Clear() {
  ToneTargetRed = ToneTargetGreen = ToneTargetBlue = ToneTargetSaturation = 100;
  ToneRed = ToneGreen = ToneBlue = ToneSaturation = 100;
  ToneFrames = 0;
  FlashMode = FlashRed = FlashGreen = FlashBlue = FlashFrames = 0;
  FlashLevel = 0;
  ShakeMode = ShakeStrength = ShakeSpeed = ShakeX = ShakeY = ShakeFrames = 0;
  LayerX = LayerY = 0;
  AnimationID = AnimationTarget = AnimationTick = 0;
  AnimationPlaying = AnimationWholeMap = 0;
  Target = nullptr;
  Weather = wtNone;
  WeatherStrength = 0;
  FogOpacity1 = FogOpacity2 = 0;
  for (int i = 1; i <= 255; ++i) {
    TWeatherParticle& p = Particles[static_cast<size_t>(i)];
    p = TWeatherParticle();
    // Random lifetimes keep the particles from dying and returning in step. Slot 0 is skipped, as
    // the loops that move and draw particles start at 1 or 3.
    p.Life = R(40);
    p.X = R(320);
    p.Y = R(160);
  }
  FogPhase1 = R(320);
  FogPhase2 = R(320);
}

void TQorgScreen::LoadFromStream(TMemoryStream& stream) {
  TCatalogBaseItem::LoadFromStream(stream);
  // Fog opacities and palette are not stored, so they are rebuilt from the weather kind and
  // strength just read.
  RefreshWeather();
}

int TQorgScreen::GetToneRed() const {
  return RoundEven(ToneRed);
}
int TQorgScreen::GetToneGreen() const {
  return RoundEven(ToneGreen);
}
int TQorgScreen::GetToneBlue() const {
  return RoundEven(ToneBlue);
}
int TQorgScreen::GetToneSaturation() const {
  return RoundEven(ToneSaturation);
}
int TQorgScreen::GetFlashLevel() const {
  return RoundEven(FlashLevel);
}

TScreenLook TQorgScreen::GetLook() const {
  TScreenLook look;
  look.ToneRed = GetToneRed();
  look.ToneGreen = GetToneGreen();
  look.ToneBlue = GetToneBlue();
  look.ToneSaturation = GetToneSaturation();
  look.FlashRed = FlashRed;
  look.FlashGreen = FlashGreen;
  look.FlashBlue = FlashBlue;
  look.FlashStrength = GetFlashLevel();
  look.ShakeX = ShakeX;
  look.ShakeY = ShakeY;
  return look;
}

void TQorgScreen::SetTone(int red, int green, int blue, int saturation, int frames) {
  ToneTargetRed = red;
  ToneTargetGreen = green;
  ToneTargetBlue = blue;
  ToneTargetSaturation = saturation;
  ToneFrames = frames;
  // With no frames to spread the change over, the tone is set now, so a picture drawn before the
  // next Update already shows it.
  if (frames == 0) {
    ToneRed = red;
    ToneGreen = green;
    ToneBlue = blue;
    ToneSaturation = saturation;
  }
}

// Strength and length are kept a second time because Update wears the first pair down; in mode 1
// it restarts the flash from the copies. A new call replaces a running flash, and Update itself
// makes such calls while an animation plays.
void TQorgScreen::StartFlash(int red, int green, int blue, int strength, int frames, int mode) {
  FlashRed = red;
  FlashGreen = green;
  FlashBlue = blue;
  FlashLevel = strength;
  FlashFrames = frames;
  FlashMode = mode;
  RepeatFlashStrength = strength;
  RepeatFlashFrames = frames;
}

// The level is left as it is: with no frames left, the next Update divides by 1 and takes it to 0,
// and mode 2 keeps it from repeating.
void TQorgScreen::StopFlash() {
  FlashMode = 2;
  FlashFrames = 0;
}

void TQorgScreen::StartShake(int strength, int speed, int frames, int mode) {
  ShakeStrength = strength;
  ShakeSpeed = speed;
  ShakeFrames = frames;
  ShakeMode = mode;
}

void TQorgScreen::StopShake() {
  ShakeFrames = 0;
}

// Turns the stored target number into a pointer: 10003, for instance, asks for vehicle kind 2.
// Numbers outside 10001..10004 are looked up among the map's events, so the map has to be in place
// first.
void TQorgScreen::FindTarget() {
  constexpr int32_t partyCode = 10001;
  if (AnimationTarget == partyCode) {
    Target = &QorgParty.Get();
  } else if (AnimationTarget > partyCode && AnimationTarget <= partyCode + 3) {
    Target = VehicleOfKind(AnimationTarget - partyCode);
  } else {
    const TQorgMap& map = *QorgMap;
    Target = map.Events->GetByID(AnimationTarget);
  }
}

void TQorgScreen::ShowAnimation(int id, int mirror, int target, bool wholeMap) {
  TQorAnimationItem* animation = DBAnimation->GetByID(id);
  AnimationID = id;
  AnimationTarget = target;
  AnimationTick = 0;
  AnimationGraphic.SetAnimation(animation, mirror, false);
  FindTarget();
  AnimationPlaying = 1;
  AnimationWholeMap = wholeMap ? 1 : 0;
}

// Sets up the graphic and the target pointer again for an animation that was playing when saved,
// as neither is stored. The tick is kept, so playback goes on where it stood.
void TQorgScreen::ResolveAnimationTarget() {
  if (!AnimationPlaying || AnimationID <= 0) return;
  AnimationGraphic.SetAnimation(DBAnimation->GetByID(AnimationID), 0, false);
  FindTarget();
}

// The strength is kept as given; RefreshWeather and DrawWeather clamp it to 0..2 before they use
// it.
void TQorgScreen::SetWeather(int weather, int strength) {
  Weather = weather;
  WeatherStrength = strength;
  RefreshWeather();
}

void TQorgScreen::RefreshWeather() {
  if (Weather != wtFog && Weather != wtSandstorm) return;
  if (Weather == wtFog) {
    FogSheet.SetPaletteEntry(1, 255, 255, 255);
    FogSheet.SetPaletteEntry(2, 240, 240, 240);
    FogSheet.SetPaletteEntry(3, 230, 230, 230);
  } else {
    static constexpr int sand[7][3] = {{240, 240, 180}, {230, 230, 170}, {220, 220, 160},
                                       {255, 255, 240}, {255, 255, 32},  {255, 180, 32},
                                       {255, 32, 32}};
    // The first three colours tint the noise tile and the last four the grains. Row i goes to
    // entry i + 1 because the sheet's pixel values start at 1.
    for (int i = 0; i < 7; ++i) FogSheet.SetPaletteEntry(i + 1, sand[i][0], sand[i][1], sand[i][2]);
  }
  const int strength = std::clamp(WeatherStrength, 0, 2);
  FogOpacity1 = FogOpacities1[strength];
  FogOpacity2 = FogOpacities2[strength];
  FogSheet.UpdatePalette();
}

void TQorgScreen::ScrollLeft(int n) {
  // LayerX counts 1/16 pixels over a width of 320, hence 5120. Adding the full width before the
  // remainder keeps the result from going negative for n up to 5120: ScrollRight by 16 from 10
  // gives 5114.
  LayerX = (LayerX + n + 5120) % 5120;
}
void TQorgScreen::ScrollRight(int n) {
  LayerX = (LayerX - n + 5120) % 5120;
}
void TQorgScreen::ScrollUp(int n) {
  LayerY = (LayerY + n + 2560) % 2560;
}
void TQorgScreen::ScrollDown(int n) {
  LayerY = (LayerY - n + 2560) % 2560;
}

void TQorgScreen::Update() {
  if (ToneFrames > 0) --ToneFrames;
  if (FlashFrames > 0) --FlashFrames;
  if (ShakeFrames > 0) --ShakeFrames;

  // The counters dropped first, so the divisors run n, n - 1, ... 1 and the change is linear: from
  // 100 to 200 in 4 frames gives 125, 150, 175, 200. At count 0 the divisor stays 1 and the tone
  // sits on its target.
  const double d = ToneFrames + 1;
  ToneRed += (ToneTargetRed - ToneRed) / d;
  ToneGreen += (ToneTargetGreen - ToneGreen) / d;
  ToneBlue += (ToneTargetBlue - ToneBlue) / d;
  ToneSaturation += (ToneTargetSaturation - ToneSaturation) / d;

  // The same division fades the flash: 20 over 4 frames goes 15, 10, 5, 0. It must come before the
  // animation step below, whose zero-frame flashes would otherwise be wiped out in the Update that
  // sets them.
  FlashLevel -= FlashLevel / (FlashFrames + 1);
  if (FlashFrames <= 0 && FlashMode == 1) {
    FlashLevel = RepeatFlashStrength;
    FlashFrames = RepeatFlashFrames;
  }

  if (ShakeFrames > 0) {
    // The product is widened to 64 bits so that a long shake does not overflow. Strength 4, speed
    // 3 and 10 frames left give index 200 and a factor of 9.
    const int target = static_cast<int>(
        Sin256(static_cast<int>((static_cast<int64_t>(ShakeSpeed + 2) * ShakeFrames * 4) % 256)) *
        (2 * ShakeStrength + 1));
    // The most pixels ShakeX may move in one Update, 4 for strength 4 and speed 3. The added 1
    // lets a weak, slow shake move at all.
    const int limit = ShakeStrength * ShakeSpeed / 4 + 1;
    ShakeX = std::max(ShakeX - limit, std::min(ShakeX + limit, target));
  } else {
    ShakeX = 0;
  }
  ShakeY = 0;

  if (AnimationPlaying) {
    ++AnimationTick;
    const int frames = AnimationGraphic.Animation ? AnimationGraphic.Animation->GetFrameCount() : 0;
    // Two ticks per frame: with 3 frames, ticks 1 to 5 show them and tick 6 ends playback. Without
    // an animation the count is 0 and playback ends at once.
    if (AnimationTick < 2 * frames) {
      const int frame = AnimationTick / 2;
      const TAnimationFlash screen = AnimationGraphic.GetScreenFlash(frame);
      StartFlash(screen[0], screen[1], screen[2], screen[3], 0, 0);
      if (Target) {
        const TAnimationFlash own = AnimationGraphic.GetTargetFlash(frame);
        Target->StartFlash(own[0], own[1], own[2], own[3], 0);
      }
      // Odd ticks come once per frame (1, 3, 5 for frames 0, 1, 2), so a frame's sounds are not
      // repeated.
      if (AnimationTick % 2 == 1) AnimationGraphic.PlayFrameSounds(frame);
    } else {
      AnimationPlaying = 0;
    }
  }

  UpdateWeather();
}

// Rain, snow and sandstorm share one particle array. A dead particle waits for a random draw
// before it returns, which spreads the arrivals out. Fog moves in DrawWeather instead.
void TQorgScreen::UpdateWeather() {
  switch (Weather) {
  case wtRain:
    for (int i = 1; i <= 100; ++i) {
      TWeatherParticle& p = Particles[static_cast<size_t>(i)];
      if (p.Life > 0) {
        --p.Life;
        p.X -= 1;
        p.Y += 4;
      } else if (R(10) == 0) {
        p.Life = 12;
        p.X = R(320);
        p.Y = R(160);
      }
    }
    break;
  case wtSnow:
    for (int i = 1; i <= 100; ++i) {
      TWeatherParticle& p = Particles[static_cast<size_t>(i)];
      if (p.Life > 0) {
        --p.Life;
        p.X -= R(2);
        p.Y += R(2) + 2;
      } else if (R(20) == 0) {
        p.Life = 30;
        p.X = R(320);
        p.Y = R(160);
      }
    }
    break;
  case wtSandstorm:
    for (int i = 3; i <= 255; ++i) {
      TWeatherParticle& p = Particles[static_cast<size_t>(i)];
      if (p.Life > 0) {
        --p.Life;
        p.SpeedX += p.AccelX;
        p.SpeedY += p.AccelY;
        p.X += static_cast<int>(p.SpeedX);
        p.Y += static_cast<int>(p.SpeedY);
        // From 180 this passes 255 after 38 steps; DrawWeather caps it there.
        p.Opacity += 2;
      } else if (R(10) == 0) {
        // Two separate draws, so cosine and sine do not belong to one angle. Position and
        // acceleration share them, which makes a grain speed up away from the point (160, 0).
        const double c = Cos256(R(127) + 1);
        const double s = Sin256(R(127) + 1);
        const int r = R(80) + 16;
        p.Life = 80;
        p.X = 160 + static_cast<int>(r * c * 2);
        p.Y = static_cast<int>(r * s);
        p.Opacity = 180;
        p.SpeedX = p.SpeedY = 0;
        p.AccelX = 2 * c;
        p.AccelY = 2 * s;
      }
    }
    break;
  default:
    break;
  }
}

void TQorgScreen::DrawAnimation(TVistrelBoard& board) {
  if (!AnimationPlaying || !AnimationGraphic.Animation) return;
  const TQorAnimationItem& animation = *AnimationGraphic.Animation;
  const int frame = AnimationTick / 2;
  const bool large = animation.LargeCells != 0;
  if (AnimationWholeMap) {
    ForEachTile([&](int dx, int dy) {
      AnimationGraphic.DrawFrame(board, LayerX / 16 + dx + ShakeX, LayerY / 16 + dy + ShakeY, frame,
                                 large);
    });
  } else if (animation.Scope == 1) {
    AnimationGraphic.DrawFrame(board, 160 + ShakeX, 120 + ShakeY, frame, large);
  } else if (Target) {
    static constexpr int heights[3] = {24, 12, 0};
    // Pixels by which the animation is raised above the target's screen position; a Position over
    // 2 counts as 2, no lift.
    const int h = heights[std::min<int>(animation.Position, 2)];
    AnimationGraphic.DrawFrame(board, Target->GetScreenX() + ShakeX,
                               Target->GetScreenY() + ShakeY - h, frame, large);
  }
}

void TQorgScreen::DrawParticles(TVistrelBoard& board, int last, int maxLife,
                                const TPlatformRect& rect, int opacityStep) {
  const int lx = LayerX / 16, ly = LayerY / 16;
  const int width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
  for (int i = 1; i <= last; ++i) {
    const TWeatherParticle& p = Particles[static_cast<size_t>(i)];
    // Skips particles still carrying a longer life from Clear or from another weather: a grain
    // with 80 left is not shown as rain until it has counted down to 12.
    if (p.Life <= 0 || p.Life > maxLife) continue;
    WeatherSheet.Opacity = p.Life * opacityStep;
    ForEachTile([&](int dx, int dy) {
      const int x = lx + dx + p.X + ShakeX, y = ly + dy + p.Y + ShakeY;
      // Most of the twelve copies miss the board: they are left out before the blit.
      if (x + width <= 0 || y + height <= 0 || x >= board.Width() || y >= board.Height()) return;
      board.Draw(x, y, WeatherSheet, rect);
    });
  }
}

void TQorgScreen::DrawWeather(TVistrelBoard& board) {
  const int strength = std::clamp(WeatherStrength, 0, 2);
  TVistrelSheet& sheet = (Weather == wtRain || Weather == wtSnow) ? WeatherSheet : FogSheet;
  if (Weather != wtNone)
    sheet.ColorControl2.SetToneAndFlash(GetToneRed(), GetToneGreen(), GetToneBlue(),
                                        GetToneSaturation(), FlashRed, FlashGreen, FlashBlue,
                                        GetFlashLevel(), true);
  switch (Weather) {
  case wtRain:
    DrawParticles(board, 20 + 40 * strength, 12, {0, 0, 6, 24}, strength + 5);
    break;
  case wtSnow:
    DrawParticles(board, 20 + 40 * strength, 30, {0, 24, 2, 26}, strength + 7);
    break;
  case wtFog:
  case wtSandstorm: {
    // The phases advance per call, so drawing twice in a frame would double the fog's speed.
    const int p1 = ++FogPhase1, p2 = ++FogPhase2;
    const int wave = static_cast<int>(Sin256((p1 / 32) % 256) * 8);
    const TPlatformRect tile{0, 0, 16, 16};
    FogSheet.Opacity = FogOpacity1;
    // The shift wraps at the tile width of 16, so the jump back does not show. Columns begin left
    // of the screen to fill what the shift to the right uncovers.
    for (int r = 0; r <= 14; ++r)
      for (int c = -16; c <= 19; ++c)
        board.Draw(16 * c + ShakeX + (p1 / 4) % 16, 16 * r + ShakeY, FogSheet, tile);
    FogSheet.Opacity = FogOpacity2;
    for (int r = -16; r <= 15; ++r)
      for (int c = 0; c <= 20; ++c)
        board.Draw(16 * c + ShakeX - (p2 / 8) % 16, 16 * r + ShakeY + wave - 4, FogSheet, tile);
    if (Weather == wtSandstorm) {
      for (int i = 3; i <= 127 + 64 * strength; ++i) {
        const TWeatherParticle& p = Particles[static_cast<size_t>(i)];
        FogSheet.Opacity = std::min(255, p.Opacity);
        // Grain 6 takes column 2 of rows 16 and 17, which is palette entry 6.
        board.Draw(p.X + ShakeX, p.Y + ShakeY, FogSheet, {i % 4, 16, i % 4 + 1, 18});
      }
    }
    break;
  }
  default:
    break;
  }
}
