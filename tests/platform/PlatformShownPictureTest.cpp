#include "platform/PlatformShownPicture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 4x3 picture held with a pitch wider than its rows; the padding is never compared.
struct TPicture {
  static constexpr int Width = 4, Height = 3, Pitch = 6;
  std::vector<uint16_t> Pixels = std::vector<uint16_t>(Pitch * Height, 0x1234);
  uint16_t& At(int x, int y) { return Pixels[y * Pitch + x]; }
};

const TPlatformRect Window1x{0, 0, 320, 240};
const TPlatformRect Window2x{0, 0, 640, 480};

} // namespace

// A picture is uploaded exactly when it is not the one the window holds: a first picture, a
// changed pixel anywhere (first, last, middle), a new place, or a window that lost its picture.
TEST(PlatformShownPicture, APictureIsUploadedOnlyWhenTheWindowDoesNotHoldIt) {
  struct TStep {
    std::string What;
    void (*Change)(TPicture&, TPlatformRect&, TShownPicture&);
    TPresentWork Work;
  };
  const TStep steps[] = {
      {"first picture", [](TPicture&, TPlatformRect&, TShownPicture&) {}, TPresentWork::Upload},
      {"the same again", [](TPicture&, TPlatformRect&, TShownPicture&) {}, TPresentWork::Show},
      {"and again", [](TPicture&, TPlatformRect&, TShownPicture&) {}, TPresentWork::Show},
      {"first pixel", [](TPicture& p, TPlatformRect&, TShownPicture&) { p.At(0, 0) = 1; },
       TPresentWork::Upload},
      {"unchanged after it", [](TPicture&, TPlatformRect&, TShownPicture&) {}, TPresentWork::Show},
      {"last pixel", [](TPicture& p, TPlatformRect&, TShownPicture&) { p.At(3, 2) ^= 0x8000; },
       TPresentWork::Upload},
      {"middle pixel", [](TPicture& p, TPlatformRect&, TShownPicture&) { p.At(2, 1) = 0; },
       TPresentWork::Upload},
      {"padding only", [](TPicture& p, TPlatformRect&, TShownPicture&) { p.Pixels[4] = 7; },
       TPresentWork::Show},
      {"a new place", [](TPicture&, TPlatformRect& r, TShownPicture&) { r = Window2x; },
       TPresentWork::Upload},
      {"the new place again", [](TPicture&, TPlatformRect&, TShownPicture&) {}, TPresentWork::Show},
      {"window lost it", [](TPicture&, TPlatformRect&, TShownPicture& s) { s.Invalidate(); },
       TPresentWork::Upload},
      {"held again", [](TPicture&, TPlatformRect&, TShownPicture&) {}, TPresentWork::Show},
      {"changed and back",
       [](TPicture& p, TPlatformRect&, TShownPicture&) {
         p.At(1, 1) = 9;
         p.At(1, 1) = 0x1234;
       },
       TPresentWork::Show},
  };
  TPicture picture;
  TPlatformRect rect = Window1x;
  TShownPicture shown;
  for (const TStep& step : steps) {
    step.Change(picture, rect, shown);
    EXPECT_EQ(
        shown.Take(picture.Pixels.data(), TPicture::Width, TPicture::Height, TPicture::Pitch, rect),
        step.Work)
        << step.What;
  }
}

// The kept picture is a copy: a board drawn over after presenting is seen as changed, and a
// picture of another size never matches the kept one.
TEST(PlatformShownPicture, TheKeptPictureIsACopyAndItsSizeCounts) {
  TPicture picture;
  TShownPicture shown;
  const uint16_t* pixels = picture.Pixels.data();
  EXPECT_EQ(shown.Take(pixels, 4, 3, 6, Window1x), TPresentWork::Upload);
  picture.At(3, 0) = 0;
  EXPECT_EQ(shown.Take(pixels, 4, 3, 6, Window1x), TPresentWork::Upload);
  EXPECT_EQ(shown.Take(pixels, 3, 3, 6, Window1x), TPresentWork::Upload) << "narrower";
  EXPECT_EQ(shown.Take(pixels, 3, 3, 6, Window1x), TPresentWork::Show);
  EXPECT_EQ(shown.Take(pixels, 3, 2, 6, Window1x), TPresentWork::Upload) << "lower";
  EXPECT_EQ(shown.Take(pixels, 6, 3, 6, Window1x), TPresentWork::Upload) << "the pitch whole";
}
