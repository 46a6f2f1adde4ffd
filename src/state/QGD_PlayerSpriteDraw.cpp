// Drawing the hero in battle: the body strip or pose animation, afterimages, the weapon before or
// behind the body, and the shots in flight.
#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "state/QGD_Monster.h"
#include "state/QGD_Player.h"
#include "state/QGD_Screen.h"

#include <array>
#include <cmath>

namespace {

// Must equal the cell sizes the strips were loaded with, because DrawStrip finds a cell by
// multiplying its index by the size.
constexpr int BodyCell = 48;
constexpr int WeaponCell = 64;

} // namespace

// Drawing

void TQorgPlayerItem::DrawStrip(TVistrelBoard& board, TVistrelSheet& sheet, int x, int y, int cell,
                                int size) {
  const TScreenLook screen = QorgScreen->GetLook();
  // The hero's own flash and the screen's tone and flash use separate controls, so neither
  // overwrites the other. Both are set again before each draw.
  sheet.ColorControl1.SetFlash(FlashRed, FlashGreen, FlashBlue,
                               static_cast<int>(std::nearbyint(FlashStrength)), true);
  sheet.ColorControl2.SetToneAndFlash(screen.ToneRed, screen.ToneGreen, screen.ToneBlue,
                                      screen.ToneSaturation, screen.FlashRed, screen.FlashGreen,
                                      screen.FlashBlue, screen.FlashStrength, true);
  // The given point is the cell's centre. Cell 2 at size 48 is cut from 96 to 144.
  board.Draw(x - size / 2, y - size / 2, sheet, {cell * size, 0, cell * size + size, size});
}

void TQorgPlayerItem::Draw(TVistrelBoard& board) {
  const TScreenLook screen = QorgScreen->GetLook();
  const int x = screen.ShakeX + X + ShakeOffsetX;
  const int y = screen.ShakeY + Y + ShakeOffsetY;
  const bool strikes = Pose == 1 || Pose == 2;
  // An animated pose replaces body, afterimages and weapon strip; the shots further down are still
  // drawn. The counter is halved because one animation frame lasts two updates.
  if (UsesAnimationPose()) {
    if (PoseAnimation->Animation != nullptr)
      PoseAnimation->DrawFrameWithFlash(board, x, y, PoseAnimationCounter / 2,
                                        PoseAnimation->Animation->LargeCells != 0, FlashRed,
                                        FlashGreen, FlashBlue, FlashStrength);
  } else {
    // A skill's or condition's pose may name none of the set's 32.
    const int32_t setPose = GetSetPose();
    TVistrelSheet* body = setPose >= 0 && setPose < BattlerPoseCount
                              ? &PoseSheets[(Facing == 1 ? BattlerPoseCount : 0) + setPose]
                              : nullptr;
    if (MovementKind > 0 && AfterimageKind == 1) {
      // Copied first, because AdvanceTrail shifts the points while its flags refer to the places
      // before the shift.
      const std::array<int32_t, 3> trailX = TrailX, trailY = TrailY;
      const std::array<bool, 3> shown = AdvanceTrail();
      // Oldest first, so newer images lie on top, with opacity 64, 128 and then 192.
      for (int k = 2; k >= 0; --k) {
        if (!shown[k] || body == nullptr) continue;
        body->Opacity = 64 * (3 - k);
        DrawStrip(board, *body, screen.ShakeX + trailX[k] + ShakeOffsetX,
                  screen.ShakeY + trailY[k] + ShakeOffsetY, StripFrame, BodyCell);
      }
      // The body below uses the same sheet and must be opaque again.
      if (body != nullptr) body->Opacity = 255;
    }
    TVistrelSheet* weapon = nullptr;
    if (strikes) {
      // Follows the layout of LoadWeaponStrips: hand 1 with Facing 1 takes sheet 5.
      TVistrelSheet& sheet = WeaponSheets[(CurrentHand == 1 ? 4 : 0) + (Facing == 1 ? 1 : 0)];
      if (sheet.Width() > 0) weapon = &sheet;
    }
    // The weapon is drawn over the body for hand 1 facing 0 and for hand 0 facing 1, and behind it
    // otherwise.
    const bool weaponAfter = (Pose == 2 && Facing == 0) || (Pose == 1 && Facing == 1);
    if (weapon != nullptr && !weaponAfter) DrawStrip(board, *weapon, x, y, StripFrame, WeaponCell);
    if (body != nullptr) DrawStrip(board, *body, x, y, StripFrame, BodyCell);
    if (weapon != nullptr && weaponAfter) DrawStrip(board, *weapon, x, y, StripFrame, WeaponCell);
  }
  // A strike at random allies shows no shot; RunStrikes skips the flight for it as well.
  if (!strikes || Ranged == 0 || AttacksAlliesAtRandom()) return;
  if (PoseCounter <= 1 || PoseCounter >= ProjectileFrames) return;
  TVistrelSheet& shot = WeaponSheets[(CurrentHand == 1 ? 4 : 0) + 2 + (Facing == 1 ? 1 : 0)];
  if (shot.Width() == 0) return;
  // Mode 2 sends one shot to each monster, at most 8; the other modes share shot 0.
  const int shots = ProjectileTarget == 2 ? std::min<int>(QorgMonster->GetCount(), 8) : 1;
  for (int i = 0; i < shots; ++i) {
    if (ProjectileTarget == 2 && !QorgMonster->GetItem(i)->IsAlive()) continue;
    DrawStrip(board, shot, screen.ShakeX + ProjectileX[i], screen.ShakeY + ProjectileY[i],
              StripFrame, WeaponCell);
  }
}

void TQorgPlayerItem::DrawAnimation(TVistrelBoard& board, TQorAnimationGraphic& graphic,
                                    int32_t animationId, int frame) {
  const TQorAnimationItem* animation = DBAnimation->GetByID(animationId);
  // Position 0 lifts the animation by half a body cell and 2 lowers it by as much; other values
  // keep it centred on the hero.
  int y = Y;
  if (animation->Position == 0)
    y = Y - 24;
  else if (animation->Position == 2)
    y = Y + 24;
  graphic.DrawFrame(board, X, y, frame, animation->LargeCells != 0);
}
