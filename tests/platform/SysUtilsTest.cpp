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

// A name from the game's data stays on one line of the error and cannot drive a terminal: its
// control characters are shown as escapes, every other byte (CP932 pairs too) as it is.
TEST(SysUtils, TheOpenErrorShowsANamesControlCharactersEscaped) {
  const struct {
    std::string Name;
    std::string Shown;
  } cases[] = {
      {"Title", "Title"},
      {"Ti\ntle", "Ti\\x0Atle"},
      {"\x1b[31mRed\x1b[0m", "\\x1B[31mRed\\x1B[0m"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"\t\r\x1f\x7f", "\\x09\\x0D\\x1F\\x7F"},
      {" ~\\", " ~\\"},
      {"\x83\x5c\x82\xa0\xff", "\x83\x5c\x82\xa0\xff"}, // CP932 pairs and a high byte
  };
  for (const auto& c : cases)
    EXPECT_EQ(CannotOpenFileText(c.Name), "Cannot open file \"" + c.Shown + "\".") << c.Shown;
}
