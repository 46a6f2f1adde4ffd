// Golden files under tests/golden/: a result is compared with its file, and written over it
// only when the environment variable MOLVEN_UPDATE_GOLDEN is 1.
#pragma once

#include "media/VistrelSheet.h"

#include <gtest/gtest.h>

#include <string>

// The golden file's path in the source tree.
std::string GoldenPath(const std::string& name);

// Compares text with the golden file (or rewrites it).
::testing::AssertionResult MatchesGoldenText(const std::string& name, const std::string& text);

// Compares a board with the golden PNG pixel for pixel (or rewrites it). The PNG holds the
// board's RGB565 pixels widened to 8 bits a channel.
::testing::AssertionResult MatchesGoldenBoard(const std::string& name, const TVistrelBoard& board);
// Compares a picture written by molven-replay --shot with the golden PNG (or rewrites it).
::testing::AssertionResult MatchesGoldenShot(const std::string& name, const std::string& shotPath);
