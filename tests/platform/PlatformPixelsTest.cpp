#include "platform/PlatformPixels.h"

#include <gtest/gtest.h>

#include <vector>

TEST(PlatformPixels, WidenedChannelsAreRoundedDownAsTheScalingRendererRoundsThem) {
  // Values read back from the software renderer's own scaled RGB565 blit; bit replication
  // would give 0x42 for blue 8 and 0x55 for green 21 as well, but 0x84 for blue 16.
  struct TCase {
    uint16_t Pixel;
    uint32_t Widened;
  };
  const TCase cases[] = {{0x0000, 0x000000}, {0xFFFF, 0xFFFFFF}, {0x0008, 0x000041},
                         {0x0010, 0x000083}, {0x0018, 0x0000C5}, {0x02A0, 0x005500},
                         {0x0020, 0x000400}, {0x8000, 0x830000}, {0x07E0, 0x00FF00},
                         {0xF800, 0xFF0000}, {0x001F, 0x0000FF}, {0x4208, 0x414041}};
  std::vector<uint16_t> from;
  for (const TCase& c : cases) from.push_back(c.Pixel);
  std::vector<uint32_t> to(from.size() + 1, 0xDEADBEEF);
  WidenRgb565(from.data(), to.data(), static_cast<int>(from.size()));
  for (size_t i = 0; i < from.size(); ++i)
    EXPECT_EQ(to[i], cases[i].Widened) << std::hex << cases[i].Pixel;
  EXPECT_EQ(to.back(), 0xDEADBEEFu); // nothing past the count
}
