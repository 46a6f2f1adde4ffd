// Runs the data tool from tests.
#pragma once

#include "support/TempFolder.h"

#include <string>

// Runs molven-data with the arguments, its standard output and error going to the files "out"
// and "err" of the folder; answers the exit status.
int RunDataTool(const TTempFolder& temp, const std::string& arguments);

// Dumps the file, builds the dump back, and answers the dump; the rebuilt file must equal the
// original (checked with EXPECTs).
std::string RoundTripThroughJson(const TTempFolder& temp, const std::string& original);
