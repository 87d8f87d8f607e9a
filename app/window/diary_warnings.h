#pragma once
// The diary's problems as the window's status log shows them after a run or a check: the first
// few, each on a line of its own starting with "注意:", then how many more there are.

#include "diary_problems.h"

#include <string>
#include <vector>

// The lines for `warnings` (UTF-8), at most ten problems and a line counting the rest.
std::vector<std::string> warningLines(const std::vector<DiaryProblem>& warnings);
// The closing line of a check: how many of `problems` are errors and how many warnings.
std::string checkCountLine(const std::vector<DiaryProblem>& problems);
