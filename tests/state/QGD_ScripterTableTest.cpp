#include "state/QGD_Scripter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Every command the table carries but no handler carries out yet: the battle commands, the
// scene and placement commands, and the screen, picture, movement, audio and map commands.
TEST(CommandTableTest, CodesWithoutAHandler) {
  std::vector<int32_t> missing;
  for (int32_t code = 0; code <= 30000; ++code)
    if (const TQorgCommandEntry* entry = FindCommand(code); entry && entry->Handler == nullptr)
      missing.push_back(code);
  const std::vector<int32_t> expected = {
      // battle
      1006, 1007, 13110, 13120, 13130, 13150, 13210, 13260, 13310, 13410, 23310,
      // scenes and placement
      10710, 10720, 10730, 10740, 10810, 10820, 10830, 10840, 10850, 10860, 10870, 10910, 10920,
      12420, 12510, 20710, 20711, 20712, 20720, 20721, 20730, 20731,
      // screen, pictures, movement, audio and map
      11010, 11020, 11030, 11040, 11050, 11060, 11070, 11110, 11120, 11130, 11210, 11310, 11320,
      11330, 11340, 11350, 11410, 11510, 11520, 11530, 11540, 11550, 11560, 11610, 11710, 11720,
      11740, 11750, 11810, 11820, 11830, 11840, 11910, 11930, 11950, 11960};
  std::vector<int32_t> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(missing, sorted);
}

} // namespace
