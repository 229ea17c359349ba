#include "bnb/EnvironmentSwitch.h"

#include <cstdlib>
#include <cstring>

bool switchedOnByEnvironment(const char* name) {
  const char* setting = std::getenv(name);
  return setting == nullptr || std::strcmp(setting, "0") != 0;
}
