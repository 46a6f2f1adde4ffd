// Sheets (8-bit indexed images whose colour effects act on a lookup palette) and the frame
// board (a 16-bit RGB565 surface) with its blitters.
#pragma once

#include "platform/Platform.h"
#include "platform/PlatformBmp.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TVistrelSheet;

// A tone (percent per channel and saturation, 100 neutral) and a flash (colour 0..31 per
// channel, strength 0..32) applied to the owner's lookup palette.
class TVistrelColorControl {
public:
  explicit TVistrelColorControl(TVistrelSheet* owner) : Owner(owner) { Reset(false); }

  void Reset(bool rebuild);
  // Each setter does nothing, not even a rebuild, when every value equals the stored one.
  void SetTone(int red, int green, int blue, int saturation, bool rebuild);
  void SetFlash(int red, int green, int blue, int strength, bool rebuild);
  void SetToneAndFlash(int toneRed, int toneGreen, int toneBlue, int toneSaturation, int flashRed,
                       int flashGreen, int flashBlue, int flashStrength, bool rebuild);

  int ToneRed = 100, ToneGreen = 100, ToneBlue = 100, ToneSaturation = 100;
  int FlashRed = 0, FlashGreen = 0, FlashBlue = 0, FlashStrength = 0;

private:
  TVistrelSheet* Owner;
};

struct TPaletteEntry {
  uint8_t Red = 0, Green = 0, Blue = 0, Flags = 0;
};

class TVistrelSheet {
public:
  TVistrelSheet() = default;
  TVistrelSheet(const TVistrelSheet&) = delete;
  TVistrelSheet& operator=(const TVistrelSheet&) = delete;

  int Width() const { return SheetWidth; }
  int Height() const { return SheetHeight; }
  uint8_t* Pixels() { return PixelData.data(); }
  const uint8_t* Pixels() const { return PixelData.data(); }
  // No bounds check.
  uint8_t* GetScanLine(int row) { return PixelData.data() + static_cast<size_t>(row) * SheetWidth; }
  const uint8_t* GetScanLine(int row) const {
    return PixelData.data() + static_cast<size_t>(row) * SheetWidth;
  }
  TPlatformRect GetBoundsRect() const { return {0, 0, SheetWidth, SheetHeight}; }

  // An unchanged size keeps the pixels; otherwise they are made anew, all 0. Palettes stay.
  void SetSize(int width, int height);
  // Pixels, palette and lookup palette all 0; the size is kept.
  void Clear();
  void FreeImage();
  void SetPaletteEntry(int index, int red, int green, int blue);
  // Rebuilds the 256 lookup entries from the palette, the two controls and Brightness.
  void UpdatePalette();
  // Turns the hue of palette entries 1..255 by whole degrees, then rebuilds.
  void RotateHue(int degrees);

  // Copies an 8-bit bitmap from (originX, originY) on; any other depth raises
  // EInvalidGraphic "Inavlid image format". Takes the bitmap's palette entries and rebuilds.
  void LoadFromBitmap(const TPlatformBitmap& bitmap, int originX = 0, int originY = 0);
  // Clears, then loads an image file (BMP, PNG or XYZ). Errors pass on only with raiseErrors.
  void LoadFromFileAt(const std::string& fileName, int originX, int originY, bool raiseErrors);
  void LoadFromFile(const std::string& fileName, bool raiseErrors) {
    LoadFromFileAt(fileName, 0, 0, raiseErrors);
  }
  // Clears, then loads an embedded bitmap (BMP) or XYZ resource of the program.
  void LoadFromResourceName(const std::string& resourceName, bool raiseErrors);
  void LoadFromXyzResource(const std::string& resourceName, bool raiseErrors);

  void Mirror();
  // Becomes a copy of the source, palette included, with every cell of the given width mirrored
  // left to right in place; a cell cut off by the right edge is mirrored as a whole cell would
  // be, its missing part coming in as index 0.
  void LoadMirroredCells(const TVistrelSheet& source, int cellWidth);
  // Byte-for-byte comparison of two equally sized areas; no clipping.
  bool IsSameArea(const TPlatformRect& a, const TPlatformRect& b) const;
  // Every pixel index 0 (true when empty) / no pixel index 0; no clipping.
  bool IsAreaTransparent(const TPlatformRect& rect) const;
  bool IsAreaOpaque(const TPlatformRect& rect) const;
  // Fills the rectangle, clipped to the sheet, with one index.
  void FillRect(const TPlatformRect& rect, uint8_t index);
  // Copies indices from another sheet, clipped to both; a transparent source skips index 0.
  void Draw(int x, int y, const TVistrelSheet& source, const TPlatformRect& sourceRect);

  std::array<TPaletteEntry, 256> Palette{};
  std::array<uint16_t, 256> LookupPalette{};
  bool Transparent = false;
  int Opacity = 255;
  bool AutoSize = false;
  TVistrelColorControl ColorControl1{this};
  TVistrelColorControl ColorControl2{this};
  // 0 black, 100 normal, 200 white; the board's blits hand theirs over before drawing.
  int Brightness = 100;
  // A sheet drawn often may keep every pixel's finished colour, made again after its lookup
  // palette or its pixels changed. Its pixels must then change only through its own operations.
  bool KeepColours = false;
  // The finished colour of every pixel, row by row (for KeepColours).
  const uint16_t* GetColours() {
    if (ColoursGeneration != Generation) MakeColours();
    return ColourData.data();
  }
  // The rows [First, End) outside which every index is 0, made with the colours (for
  // KeepColours): a transparent sheet's blits need not visit the rest.
  struct TRowSpan {
    int First = 0, End = 0;
  };
  TRowSpan GetInkRows() {
    GetColours();
    return InkRows;
  }

private:
  void Changed() { ++Generation; }
  void MakeColours();

  int SheetWidth = 0;
  int SheetHeight = 0;
  std::vector<uint8_t> PixelData;
  uint64_t Generation = 1;
  uint64_t ColoursGeneration = 0;
  std::vector<uint16_t> ColourData;
  TRowSpan InkRows;
};

// The angle tables: 256 steps per turn; the angle wraps to its low byte.
double Sin256(int angle);
double Cos256(int angle);

// Reads an image file into a bitmap, choosing the reader by the first four bytes: PNG, XYZ,
// else BMP. An empty result raises EInvalidGraphic "Invalid Bitmap Image.".
void LoadImageFile(TPlatformBitmap& bitmap, const std::string& fileName);

class TVistrelBoard {
public:
  TVistrelBoard() = default;

  int Width() const { return BoardWidth; }
  int Height() const { return BoardHeight; }
  // Bytes from one row to the next; rows are stored top-down. 0 while the height is below 2.
  int Stride() const { return BoardHeight < 2 ? 0 : BoardWidth * 2; }
  // 0 black, 100 normal, 200 white; handed to every sheet blit.
  int Brightness = 100;

  // An unchanged size only clears; otherwise the pixels are made anew, black.
  void SetSize(int width, int height);
  void Clear();

  uint16_t* GetBits() { return Pixels.data(); }
  const uint16_t* GetBits() const { return Pixels.data(); }
  uint16_t* GetScanLine(int row) { return Pixels.data() + static_cast<size_t>(row) * BoardWidth; }
  const uint16_t* GetScanLine(int row) const {
    return Pixels.data() + static_cast<size_t>(row) * BoardWidth;
  }

  // Shows the whole board stretched into the display rectangle of the platform's window.
  void StretchToCanvas(const TPlatformRect& displayRect) const;

  // colour is the operating system's colour value, 0x00BBGGRR; it is scaled by Brightness.
  void FillRect(const TPlatformRect& rect, uint32_t colour);
  // Copies pixels of another board unchanged.
  void DrawBoard(int x, int y, const TVistrelBoard& source, const TPlatformRect& sourceRect);

  // The sheet blits. Each hands Brightness to the sheet (rebuilding its lookup palette when it
  // differs), skips index 0 of a transparent sheet and blends below opacity 255.
  void Draw(int x, int y, TVistrelSheet& sheet, const TPlatformRect& sourceRect);
  // Four rectangles of the sheet put together as a square: the first two side by side at
  // (x, y), the other two below them, as four Draws of the first one's size would put them.
  void DrawQuarters(int x, int y, TVistrelSheet& sheet,
                    const std::array<TPlatformRect, 4>& quarters);
  void StretchDraw(const TPlatformRect& destRect, TVistrelSheet& sheet,
                   const TPlatformRect& sourceRect);
  void ZoomDraw(int centreX, int centreY, TVistrelSheet& sheet, const TPlatformRect& sourceRect,
                int halfWidth, int halfHeight, double zoom);
  // angle: 256 steps per turn, clockwise. The source rectangle must lie inside the sheet; pixels
  // outside it are never read.
  void RotateDraw(int centreX, int centreY, TVistrelSheet& sheet, const TPlatformRect& sourceRect,
                  int halfWidth, int halfHeight, int angle, double zoom);
  // Shifts each row by amplitude (source pixels) times a sine over wavelength source rows.
  void WaveDraw(int centreX, int centreY, TVistrelSheet& sheet, const TPlatformRect& sourceRect,
                int halfWidth, int halfHeight, int amplitude, int wavelength, int phase,
                double zoom);

private:
  void HandOverBrightness(TVistrelSheet& sheet) const;

  int BoardWidth = 0;
  int BoardHeight = 0;
  std::vector<uint16_t> Pixels;
};
