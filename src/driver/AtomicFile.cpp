/*
 * Replaces a file by writing a sibling and renaming it; staying in the same directory keeps the
 * rename within one file system.
 */
#include "driver/AtomicFile.h"

#include <cstdio>
#include <fstream>

bool writeFileAtomically(const std::string& path, const std::string& contents) {
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::trunc | std::ios::binary);
    if (!out) {
      return false;
    }
    out << contents;
    // Closing flushes the buffer, so a full disk may show only in the check after it.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      return false;
    }
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}
