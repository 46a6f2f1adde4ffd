// The cache of character-set images (eight characters of 3 x 4 cells of 24 x 32 pixels each)
// and the drawing of one cell with its foot at a screen point.
#pragma once

#include "data/QD_Map.h"
#include "media/VistrelSheet.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Rows at the bottom of a cell drawn at half opacity: 0 none, 1 eleven, 2 sixteen, 3 all.
using TBushDepth = int32_t;

// Names compare ignoring the case of ASCII letters; the trail byte of a CP932 double-byte
// character is compared as it is.
bool SameCharSetName(const std::string& a, const std::string& b);

class TQorCharSetGraphic : public TMapCharSetCache {
public:
  TQorCharSetGraphic() = default;
  TQorCharSetGraphic(const TQorCharSetGraphic&) = delete;
  TQorCharSetGraphic& operator=(const TQorCharSetGraphic&) = delete;

  int IndexOf(const std::string& name) const;
  // Loads the file when it is not cached and marks it in use. A failed load raises, but the
  // entry stays (with a cleared sheet), so the load is not tried again.
  int Acquire(const std::string& name) override;
  int Acquire(const std::string& name, bool /*unused*/) { return Acquire(name); }
  void ClearMarks() override;
  // While 20 or more files are cached, frees those not in use from the front; the last entry
  // is never examined.
  void Purge() override;
  int Count() const { return static_cast<int>(Names.size()); }
  // Null outside the cache.
  TVistrelSheet* GetSheet(int index);
  // One cell with its bottom centre at (x, y). Nothing is drawn for an index outside the
  // cache, a character outside 0..7, a direction outside 0..3 or a pattern outside 0..3.
  void DrawCharacter(TVistrelBoard& board, int x, int y, int index, int character, int direction,
                     int pattern, TBushDepth bush, bool /*unused*/ = false);

  std::vector<std::string> Names;
  std::vector<std::unique_ptr<TVistrelSheet>> Sheets;
  std::vector<uint8_t> Marks;
  bool Transparent = false;
  int32_t TransparencyLevel = 0;
  bool Grey = false;

  // Draws of one look in a row after which a sheet keeps its finished colours.
  static constexpr int CalmDraws = 256;

private:
  // A sheet's last look (its two colour controls and the board's brightness) and how many draws
  // in a row have had it, one per cached file.
  struct TSheetLook {
    std::array<int, 17> Look{};
    int SameDraws = 0;
  };
  void KeepColoursWhileCalm(int index, int brightness);
  std::vector<TSheetLook> Looks;
};
