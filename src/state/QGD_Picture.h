// The 50 pictures event scripts show over the map: shown, moved with interpolation, rotated or
// waved, and erased.
#pragma once

#include "data/Catalog.h"
#include "media/VistrelSheet.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <string>

enum TPictureEffect : int32_t { peNone = 0, peRotation = 1, peWave = 2 };

class TQorgPictureItem : public TCatalogItem {
public:
  explicit TQorgPictureItem(int32_t id);
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  void LoadFromStream(TMemoryStream& stream) override;

  void LoadImage();
  void Show(const std::string& file, double x, double y, bool fixed, double magnification,
            double topTransparency, double bottomTransparency, bool transparentColor, double red,
            double green, double blue, double saturation, int effect, double power);
  void Move(double x, double y, double magnification, double topTransparency,
            double bottomTransparency, double red, double green, double blue, double saturation,
            int effect, double power, int frames);
  void Erase();
  void Update();
  void Draw(TVistrelBoard& board);

  // n in 1/16 pixels of view movement; only a picture fixed to the map moves.
  void ScrollLeft(int n);
  void ScrollRight(int n);
  void ScrollUp(int n);
  void ScrollDown(int n);

  std::string FileName; // in folder "Picture"; empty: no picture
  double StartX, StartY;
  double X, Y; // the centre on the screen
  uint8_t FixedToMap;
  double Magnification; // percent
  double TopTransparency, BottomTransparency;
  uint8_t TransparentColor; // index 0 not drawn, and the halves have their own transparency
  double Red, Green, Blue, Saturation;
  int32_t Effect;
  double Power; // 256ths of a turn a frame, or the wave amplitude / 4
  double TargetX, TargetY;
  int32_t TargetMagnification;
  int32_t TargetTopTransparency, TargetBottomTransparency;
  int32_t TargetRed, TargetGreen, TargetBlue, TargetSaturation;
  int32_t TargetPower;
  int32_t Frames;
  double Angle; // 256ths of a turn
  int32_t WavePhase;

  TVistrelSheet UpperSheet;
  TVistrelSheet LowerSheet;

private:
  // The values a move ends at, rounded as the targets hold them.
  void SetTargets(double magnification, double topTransparency, double bottomTransparency,
                  double red, double green, double blue, double saturation);
  void ShiftX(double dx);
  void ShiftY(double dy);

  // What the sheets hold: the file and the transparent-colour flag they were made with; an
  // empty name once erased.
  std::string SheetsFile;
  uint8_t SheetsTransparent = 0;
};

class TQorgPicture : public TCatalogOf<TQorgPictureItem> {
public:
  static constexpr int PictureCount = 50;

  TQorgPicture() { CreatePictures(); }
  void LoadFromStream(TMemoryStream& stream) override;

  void CreatePictures();
  TQorgPictureItem* GetByID(int32_t id) const;
  void Update();
  void Draw(TVistrelBoard& board);
  void EraseAll();
  void ScrollLeft(int n);
  void ScrollRight(int n);
  void ScrollUp(int n);
  void ScrollDown(int n);

private:
  template <class F> void ForEach(F f) {
    for (int id = 1; id <= PictureCount; ++id) f(*GetByID(id));
  }
};

// Owned by the save data.
extern TLink<TQorgPicture> QorgPicture;
