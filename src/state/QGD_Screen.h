// The full-screen effects of the field and battle scenes: tone, flash, shake, a battle
// animation on the map, and the weather.
#pragma once

#include "data/Catalog.h"
#include "graphics/GR_Animation.h"
#include "media/VistrelSheet.h"
#include "platform/SysUtils.h"
#include "state/QGD_Character.h"

#include <array>
#include <cstdint>

class TQorgCharacter;

enum TWeather : int32_t { wtNone = 0, wtRain = 1, wtSnow = 2, wtFog = 3, wtSandstorm = 4 };

struct TWeatherParticle {
  int32_t Life = 0;
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Opacity = 0;
  double SpeedX = 0, SpeedY = 0, AccelX = 0, AccelY = 0;
};

class TQorgScreen : public TCatalogBaseItem {
public:
  TQorgScreen();
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  void LoadFromStream(TMemoryStream& stream) override;

  int GetToneRed() const;
  int GetToneGreen() const;
  int GetToneBlue() const;
  int GetToneSaturation() const;
  int GetFlashLevel() const;
  // Tone, flash and shake as the drawers hand them on; no frame counter.
  TScreenLook GetLook() const;

  void SetTone(int red, int green, int blue, int saturation, int frames);
  void StartFlash(int red, int green, int blue, int strength, int frames, int mode);
  void StopFlash();
  void StartShake(int strength, int speed, int frames, int mode);
  void StopShake();
  void ShowAnimation(int id, int mirror, int target, bool wholeMap);
  void ResolveAnimationTarget();
  void SetWeather(int weather, int strength);
  void RefreshWeather();

  void ScrollLeft(int n);
  void ScrollRight(int n);
  void ScrollUp(int n);
  void ScrollDown(int n);

  void Update();
  void UpdateWeather();
  void DrawAnimation(TVistrelBoard& board);
  void DrawWeather(TVistrelBoard& board);

  int32_t ToneTargetRed, ToneTargetGreen, ToneTargetBlue, ToneTargetSaturation;
  double ToneRed, ToneGreen, ToneBlue, ToneSaturation;
  int32_t ToneFrames;
  int32_t FlashMode; // 0 once, 1 repeat, 2 stopped
  int32_t FlashRed, FlashGreen, FlashBlue;
  double FlashLevel;
  int32_t FlashFrames;
  int32_t ShakeMode; // 0 timed, 1 continuous
  int32_t ShakeStrength, ShakeSpeed;
  int32_t ShakeX, ShakeY;
  int32_t ShakeFrames;
  // 1/16 pixel, 0..5119 and 0..2559: the weather and whole-map animation stay with the map.
  int32_t LayerX, LayerY;
  int32_t AnimationID;
  int32_t AnimationTarget;
  int32_t AnimationTick; // two per animation frame
  uint8_t AnimationPlaying;
  uint8_t AnimationWholeMap;
  int32_t Weather;
  int32_t WeatherStrength; // 0..2

  // Not stored.
  TQorAnimationGraphic AnimationGraphic;
  // The character the animation follows: 10001 the party, 10002..10004 the vehicles, else the
  // map event of that id.
  TQorgCharacter* Target = nullptr;
  int32_t RepeatFlashStrength = 0;
  int32_t RepeatFlashFrames = 0;
  TVistrelSheet WeatherSheet;
  TVistrelSheet FogSheet;
  int32_t FogOpacity1 = 0, FogOpacity2 = 0;
  std::array<TWeatherParticle, 256> Particles{}; // 1..255 used
  int32_t FogPhase1 = 0, FogPhase2 = 0;

private:
  void FindTarget();
  void DrawParticles(TVistrelBoard& board, int last, int maxLife, const TPlatformRect& rect,
                     int opacityStep);
};

// Owned by the save data.
extern TLink<TQorgScreen> QorgScreen;
