// Runs the data tool from tests.
#pragma once

#include "molven-data/Json.h"
#include "support/TempFolder.h"

#include <string>
#include <vector>

// Runs molven-data with the arguments, its standard output and error going to the files "out"
// and "err" of the folder; answers the exit status.
int RunDataTool(const TTempFolder& temp, const std::string& arguments);

// Dumps the file, builds the dump back, and answers the dump; the rebuilt file must equal the
// original (checked with EXPECTs).
std::string RoundTripThroughJson(const TTempFolder& temp, const std::string& original);

// A member of the JSON: object keys, and array indices in decimal.
TJsonValue& JsonAt(TJsonValue& json, const std::vector<std::string>& path);

// Builds the JSON into the file of that name in the folder; false (with the tool's error in an
// EXPECT) when the build fails.
[[nodiscard]] bool BuildFromJson(const TTempFolder& temp, const TJsonValue& json,
                                 const std::string& name);
