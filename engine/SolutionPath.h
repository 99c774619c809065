// The solution path file: the steps of a game in the bytes written to the file.
#pragma once

#include "core/Step.h"

#include <cstdint>
#include <string>
#include <vector>

// The whole file: the lines of the solution path in Windows-1252, every line ended by CR LF.
std::string SolutionPathText(int32_t gameNumber, const std::vector<core::Step>& steps);
