#include "run/ErrorLine.h"

#include <iostream>

void writeErrorLine(const std::string& text) {
  const std::string line = text + '\n';
  std::cerr.write(line.data(), static_cast<std::streamsize>(line.size()));
  std::cerr.flush();
}
