#pragma once

#include <string>

// Writes `contents` to a temporary file beside `path` (path + ".part") and
// renames it to `path`, so that a reader sees either the old file or the
// whole new one, never a half-written file, even if the process dies while
// writing. Every step is checked (open, each write, close, rename): returns
// an empty string on success, else what failed in the system's words, and
// then leaves no temporary file behind. With FileSync::Durable the file is
// also synced before the rename and its directory after it, so that the new
// contents outlive a crash of the machine, not only of the process.
enum class FileSync { None, Durable };
std::string writeFileAtomically(const std::string& path, const std::string& contents,
                                FileSync sync = FileSync::None);
