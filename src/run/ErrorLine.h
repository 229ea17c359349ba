#pragma once

#include <string>

// Writes `text` and a newline to standard error in one write, and flushes.
// The processes of one job share one standard error: a line written in
// pieces can run into a line of another process, a whole line cannot.
void writeErrorLine(const std::string& text);
