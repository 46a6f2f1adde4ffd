// Every tool answers --help with its usage on standard output, and stops there.
#include "support/RunProgram.h"

#include <gtest/gtest.h>

TEST(ToolHelp, EachToolPrintsItsUsageAndSucceeds) {
  struct TCase {
    const char* Program;
    const char* Usage; // the start of its first line
  } cases[] = {
      {"tools/molven-replay", "usage: molven-replay GAME_DIR"},
      {"tools/molven-maps", "usage: molven-maps map SOURCE.txt OUT.json"},
      {"tools/molven-assets", "usage: molven-assets game FOLDER"},
      {"res/molven-resart", "usage: molven-resart FOLDER"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Program);
    const TProgramResult result = RunProgram(c.Program, {"--help"});
    EXPECT_EQ(result.Status, 0);
    // Searching from position 0 turns rfind into a prefix test. It asserts rather than expects
    // because the usage strings are not empty: once it passes, Out has a last character for back()
    // to read, and an empty Out ends the test here.
    ASSERT_EQ(result.Out.rfind(c.Usage, 0), 0u) << result.Out;
    EXPECT_EQ(result.Out.back(), '\n');
    EXPECT_EQ(result.Err, "");
  }
}

TEST(ToolHelp, AWrongCallStillShowsTheUsageAsAnError) {
  for (const char* program : {"tools/molven-maps", "tools/molven-assets", "res/molven-resart"}) {
    SCOPED_TRACE(program);
    // The first argument only begins with --help, so a tool that compared just that prefix would
    // exit with 0 and fail the next check.
    const TProgramResult result = RunProgram(program, {"--helpful", "x", "y", "z"});
    EXPECT_EQ(result.Status, 2);
    EXPECT_EQ(result.Out, "");
    EXPECT_EQ(result.Err.rfind("usage: ", 0), 0u) << result.Err;
  }
}
