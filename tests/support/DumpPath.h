// Reading a field of a dumped file (JSON) by its path, so that a renamed or missing key fails
// the test that asked for it, with the path it missed, instead of ending the whole run.
#pragma once

#include "molven-data/Json.h"

#include <string>

// The value at the path: member names separated by dots, a number picking an array's entry
// ("QorgSystem.Scene", "QorgMap.Events.0.MoveWait"). Raises, naming the path and the step it
// missed, when the value has nothing there.
const TJsonValue& At(const TJsonValue& value, const std::string& path);
