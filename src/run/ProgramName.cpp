#include "run/ProgramName.h"

namespace {

std::string& storedName() {
  static std::string name = "tarnwick";
  return name;
}

}  // namespace

void setProgramName(const std::string& name) { storedName() = name; }

const std::string& programName() { return storedName(); }
