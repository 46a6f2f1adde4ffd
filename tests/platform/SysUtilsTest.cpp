#include "platform/SysUtils.h"

#include <gtest/gtest.h>

// Tones, pictures, flashes and hues all round their halves the same way: to the even integer,
// not away from zero.
TEST(SysUtils, RoundEvenSendsHalvesToTheEvenInteger) {
  const struct {
    double Value;
    int Rounded;
  } cases[] = {{0.5, 0},    {1.5, 2},    {2.5, 2},      {-0.5, 0},    {-1.5, -2},  {-2.5, -2},
               {2.4999, 2}, {2.5001, 3}, {-2.5001, -3}, {127.5, 128}, {254.5, 254}};
  for (const auto& c : cases) EXPECT_EQ(RoundEven(c.Value), c.Rounded) << c.Value;
}
