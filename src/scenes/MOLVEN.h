// The program's entry, shared by the player and the headless runner.
#pragma once

#include <functional>
#include <string>
#include <vector>

class TFormQorGameMain;

// Runs the program with its command line (argv[0] is the program; arguments 1 to 7 are the
// player's). Returns the exit status: 0 after a normal end, 1 after an error box.
int ProgramMain(int argc, char** argv);

// Creates the main form with the player's arguments, shows it and runs the message loop until
// the program ends; answers the exit status. onCreated runs between the form's create and show
// events (tests place their scenes there).
int RunMainForm(std::vector<std::string> args,
                const std::function<void(TFormQorGameMain&)>& onCreated = nullptr);
