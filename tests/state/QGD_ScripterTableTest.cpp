#include "state/QGD_Scripter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Every command the table carries has a handler that carries it out.
TEST(CommandTableTest, CodesWithoutAHandler) {
  std::vector<int32_t> missing;
  for (int32_t code = 0; code <= 30000; ++code)
    if (const TQorgCommandEntry* entry = FindCommand(code); entry && entry->Handler == nullptr)
      missing.push_back(code);
  EXPECT_EQ(missing, std::vector<int32_t>());
}

} // namespace
