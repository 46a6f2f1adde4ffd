// Small game folders for tests of the program's start.
#pragma once

#include "support/TempFolder.h"

// A complete game as far as the program reads one yet: "MOLVEN.ini" marking a full package
// (with a game title when one is given) and a database that holds only its signature.
void WriteMinimalGame(const TTempFolder& folder, const std::string& title = "");
