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

bool choiceFromEnvironment(const char* name, const std::vector<const char*>& choices, int& index,
                           std::string& error) {
  index = 0;
  const char* setting = std::getenv(name);
  if (setting == nullptr) return true;
  for (size_t i = 0; i < choices.size(); ++i) {
    if (std::strcmp(setting, choices[i]) == 0) {
      index = static_cast<int>(i);
      return true;
    }
  }
  error = std::string(name) + ": \"" + setting + "\" is none of ";
  for (size_t i = 0; i < choices.size(); ++i)
    error += (i == 0 ? "" : ", ") + std::string(choices[i]);
  return false;
}

bool masterSolverFromEnvironment(MasterSolver& solver, std::string& error) {
  int index = 0;
  if (!choiceFromEnvironment("TARNWICK_MASTER_SOLVER", {"interior-point", "first-order"}, index,
                             error)) {
    return false;
  }
  solver = index == 1 ? MasterSolver::FirstOrder : MasterSolver::InteriorPoint;
  return true;
}
