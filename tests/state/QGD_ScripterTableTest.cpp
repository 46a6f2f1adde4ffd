#include "state/QGD_Scripter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Every command the table carries but no handler carries out yet: the battle commands.
TEST(CommandTableTest, CodesWithoutAHandler) {
  std::vector<int32_t> missing;
  for (int32_t code = 0; code <= 30000; ++code)
    if (const TQorgCommandEntry* entry = FindCommand(code); entry && entry->Handler == nullptr)
      missing.push_back(code);
  const std::vector<int32_t> expected = {// battle
                                         1006,  1007,  13110, 13120, 13130, 13150,
                                         13210, 13260, 13310, 13410, 23310};
  std::vector<int32_t> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(missing, sorted);
}

} // namespace
