#pragma once

#include <string>

// Writes `contents` to a temporary file beside `path` and renames it to
// `path`, so that a reader sees either the old file or the whole new one,
// never a half-written file, even if the process dies while writing. Returns
// false (and leaves no temporary file) when the file cannot be written.
bool writeFileAtomically(const std::string& path, const std::string& contents);
