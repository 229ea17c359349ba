#include "bnb/EnvironmentSwitch.h"

#include <cstdlib>
#include <cstring>

bool switchedOnByEnvironment(const char* name) {
  const char* setting = std::getenv(name);
  return setting == nullptr || std::strcmp(setting, "0") != 0;
}

bool unitIntervalFromEnvironment(const char* name, double fallback, double& value,
                                 std::string& error) {
  value = fallback;
  const char* setting = std::getenv(name);
  if (setting == nullptr) return true;
  char* end = nullptr;
  const double number = std::strtod(setting, &end);
  if (end == setting || *end != '\0' || !(number > 0.0 && number < 1.0)) {
    error = std::string(name) + ": \"" + setting + "\" is no number in (0, 1)";
    return false;
  }
  value = number;
  return true;
}
