// Small game folders for tests of the program's start.
#pragma once

#include "support/TempFolder.h"

// A complete game as far as the program reads one yet: "MOLVEN.ini" marking a full package
// (with a game title when one is given), an empty map tree and a database of cleared tables.
void WriteMinimalGame(const TTempFolder& folder, const std::string& title = "");
void WriteMinimalDataBase(const TTempFolder& folder);
