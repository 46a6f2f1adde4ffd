// What a script line of each command must hold for the command to do what its author meant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Empty when the line's parameters suit its code; otherwise what is wrong with them: a count
// the command does not take, a value outside the range its encoding gives, or a time or size
// with which the command does nothing. Codes the player does not carry out are not checked.
std::string ScriptLineProblem(int32_t code, const std::vector<int32_t>& params);
