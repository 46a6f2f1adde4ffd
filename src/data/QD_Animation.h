// Battle animations of the database: a sheet of 96- or 128-pixel cells, frames of placed,
// zoomed, toned and faded cells, and timings that play sounds, flash and shake. A record keeps
// the bytes it was read from and writes them back unchanged.
#pragma once

#include "data/Catalog.h"
#include "data/QD_System.h"

class TQorAnimationTimingItem : public TCatalogItem {
public:
  explicit TQorAnimationTimingItem(int32_t id) : TCatalogItem(id) {
    TQorAnimationTimingItem::Clear();
  }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  int32_t Frame; // 1-based
  TQorSound Sound;
  uint8_t FlashScope; // 0 none, 1 the target, 2 the screen
  int32_t FlashRed, FlashGreen, FlashBlue, FlashStrength;
  int32_t ShakeScope; // 0 none, 1 the target, 2 the screen
};

class TQorAnimationTiming : public TCatalogOf<TQorAnimationTimingItem> {};

class TQorAnimationCellItem : public TCatalogItem {
public:
  explicit TQorAnimationCellItem(int32_t id) : TCatalogItem(id) { TQorAnimationCellItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  // The cell's place in the sheet, five cells to a row.
  int32_t GetSheetColumn() const { return Pattern % 5; }
  int32_t GetSheetRow() const { return Pattern / 5; }

  uint8_t Visible;
  int32_t Pattern;
  int32_t X, Y;                                     // of the cell's centre from the anchor
  int32_t Zoom;                                     // percent
  int32_t ToneRed, ToneGreen, ToneBlue, Saturation; // percent
  int32_t Transparency;                             // 0..100 percent
};

class TQorAnimationCell : public TCatalogOf<TQorAnimationCellItem> {};

// One frame of an animation.
class TQorAnimationPatternItem : public TCatalogItem {
public:
  explicit TQorAnimationPatternItem(int32_t id) : TCatalogItem(id) {
    TQorAnimationPatternItem::Clear();
  }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  TQorAnimationCell Cells;
};

class TQorAnimationPattern : public TCatalogOf<TQorAnimationPatternItem> {};

class TQorAnimationItem : public TCatalogItem {
public:
  explicit TQorAnimationItem(int32_t id) : TCatalogItem(id) { TQorAnimationItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // No timings, exactly 20 empty frames, position 2, no kept bytes, ParsePending.
  void Clear() override;
  // Parses the record from its bytes up to its end marker, and keeps those bytes.
  void LoadFromStream(TMemoryStream& stream) override;
  // The kept bytes when the record was read and not marked changed since; otherwise the
  // record is written anew (and those bytes are kept).
  void SaveToStream(TMemoryStream& stream) override;

  int GetFrameCount() const { return Frames.GetCount(); }

  std::string GraphicName;
  uint8_t LargeCells; // 128-pixel cells (folder "Battle2") instead of 96
  TQorAnimationTiming Timings;
  uint8_t Scope;    // 0 on each target, 1 once on the whole screen
  uint8_t Position; // 0 top, 1 middle, 2 bottom
  TQorAnimationPattern Frames;
  // The bytes the record was last read from or written as.
  std::string RawBytes;
  // True while the fields are not known to match RawBytes; set it after changing a field.
  bool ParsePending;
};

class TQorAnimation : public TCatalogOf<TQorAnimationItem> {
public:
  TQorAnimationItem* GetByID(int32_t id) const;
  TQorAnimationItem* GetByIndex(int index) const;
};
