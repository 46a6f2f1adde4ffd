/*
 * Sorts a small list with the scene's draw comparison and checks the resulting keys and indices.
 */
#include "scenes/QS_Battle.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

TEST(BattleDrawOrderTest, FeetHigherOnTheScreenComeFirstAndOnEqualFeetTheLargerIndex) {
  std::vector<TOrder> order = {
      {0, 120, false}, {3, 100, true}, {1, 120, false}, {2, 120, true}, {5, 90, false}};
  std::sort(order.begin(), order.end(), CompareDrawOrder);
  std::vector<std::pair<int32_t, int32_t>> got;
  for (const TOrder& entry : order) got.emplace_back(entry.Key, entry.Index);
  const std::vector<std::pair<int32_t, int32_t>> expected = {
      {90, 5}, {100, 3}, {120, 2}, {120, 1}, {120, 0}};
  EXPECT_EQ(got, expected);
  // std::sort needs a strict ordering, so entries that differ in the flag alone must not come
  // before each other.
  EXPECT_FALSE(CompareDrawOrder({4, 50, false}, {4, 50, true})) << "equal entries are not ordered";
}
