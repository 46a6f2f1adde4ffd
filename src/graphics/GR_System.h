// The system graphic: the game's System, System2 and Frame images turned into window skins,
// cursors, arrows, 20-colour text with a shadow, symbol glyphs, gauges, digits, the timer, icons,
// the airship's shadow and the frame overlay.
#pragma once

#include "media/VistrelSheet.h"

#include <cstdint>
#include <string>

// A texture tile of the System image; values wrap onto the 20 tiles.
using TTextColor = int32_t;

// Draws nothing and moves the pen 3 pixels.
inline constexpr char HalfSpace = '\x01';

class TQorSystemGraphic {
public:
  // Loads the symbol glyphs from the embedded "EXFONT"; raises when it is missing.
  TQorSystemGraphic();
  TQorSystemGraphic(const TQorSystemGraphic&) = delete;
  TQorSystemGraphic& operator=(const TQorSystemGraphic&) = delete;

  // Found in the "System", "System2" and "Frame" folders. An empty system or system2 name
  // leaves that sheet cleared, an empty frame name leaves the frame as it was; a missing or
  // unreadable file raises.
  void LoadGraphics(const std::string& systemName, const std::string& system2Name,
                    const std::string& frameName);
  // The palette colour of the System image's pixel (0, 32), as 0x00BBGGRR.
  uint32_t GetBackColor() const;
  void SetFont(int choice);

  // Onto the screen.
  void DrawUpArrow(int x, int y);
  void DrawDownArrow(int x, int y);
  void DrawShadow(int x, int y, int strength);
  void DrawTimer(int x, int y, int frames);
  void DrawIcon(int x, int y, int kind, int frame);
  void DrawGauge(int x, int y, int fill, int kind);
  void DrawTranslucentGauge(int x, int y, int fill, int kind);
  void DrawTargetCursor(int x, int y, int counter);
  void DrawHeroCursor(int x, int y, int counter);
  void DrawNumber(int x, int y, int value);
  void DrawFrameOverlay();

  // Into a window's sheet.
  void DrawWindowSkin(TVistrelSheet& sheet, int x, int y, int width, int height);
  void DrawSkinBackground(TVistrelSheet& sheet, int x, int y, int width, int height);
  void DrawSkinFrame(TVistrelSheet& sheet, int x, int y, int width, int height);
  void DrawText(TVistrelSheet& sheet, int x, int y, const std::string& text, TTextColor colour);
  void DrawCursor(TVistrelSheet& sheet, const TPlatformRect& rect, int image);

  TVistrelSheet SystemSheet;
  TVistrelSheet GlyphSheet;
  TVistrelBoard GlyphBoard;
  int32_t WallpaperMode = 0;
  int32_t FontChoice = 0;
  TVistrelSheet System2Sheet;
  TVistrelSheet GaugeStrip;
  TVistrelSheet FrameSheet;
  // The screen the screen operations draw onto: the display's frame board, set by the owner.
  // Nothing is drawn while it is null.
  TVistrelBoard* Screen = nullptr;

private:
  void DrawSystemPiece(int x, int y, int left, int top, int width, int height);
  void DrawSystem2Piece(int x, int y, int left, int top, int width, int height);
  void DrawGaugeFrom(TVistrelSheet& sheet, int row, int x, int y, int fill);
  void DrawCycleFrame(int x, int y, int row, int counter);
};
