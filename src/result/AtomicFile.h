#pragma once

#include <string>

// Writes `contents` to a temporary file beside `path` (path + ".part") and
// renames it to `path`, so that a reader sees either the old file or the
// whole new one, never a half-written file, even if the process dies while
// writing. Every step is checked (open, each write, close, rename): returns
// an empty string on success, else what failed in the system's words, and
// then leaves no temporary file behind.
std::string writeFileAtomically(const std::string& path, const std::string& contents);
