#pragma once

#include <string>

// The name of the program this process runs, which labels the messages of
// the code both programs share ("tarnwick: cannot create ..."), so that a
// user of either program reads its own name. "tarnwick" until the program
// sets its own at start-up.
void setProgramName(const std::string& name);
const std::string& programName();
