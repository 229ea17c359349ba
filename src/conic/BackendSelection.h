#pragma once

#include <string>

#include "conic/Backend.h"
#include "conic/StandardForm.h"

namespace conic {

// Solves `form` with the first backend that accepts it, in a fixed order of
// preference; `backendName` receives its name. When none accepts the form
// the status is Unsupported with a message saying why.
Solution solveWithFirstAcceptingBackend(const StandardForm& form, const Settings& settings,
                                        std::string& backendName);

}  // namespace conic
