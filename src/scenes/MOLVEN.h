// The program's entry, shared by the player and the headless runner.
#pragma once

// Runs the program with its command line (argv[0] is the program; arguments 1 to 7 are the
// player's). Returns the exit status: 0 after a normal end, 1 after an error box.
int ProgramMain(int argc, char** argv);
