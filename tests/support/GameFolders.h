// Small game folders for tests of the program's start.
#pragma once

#include "support/TempFolder.h"

#include <functional>

// A complete game as far as the program reads one yet: "MOLVEN.ini" marking a full package
// (with a game title when one is given), an empty map tree and a database of cleared tables.
void WriteMinimalGame(const TTempFolder& folder, const std::string& title = "");
// The database of cleared tables; fill may change the table globals before it is written.
void WriteMinimalDataBase(const TTempFolder& folder, const std::function<void()>& fill = nullptr);
