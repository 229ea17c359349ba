#pragma once

#include <string>

#include "conic/StandardForm.h"

namespace conic {

// Removes rows a backend need not see: rows without coefficients and rows
// that repeat an earlier one exactly. Returns false, with a reason, when a
// row contradicts itself (0 = b, b != 0) or an earlier row (same
// coefficients, other right-hand side); the form is then left half-reduced.
bool presolve(StandardForm& form, std::string& reason);

}  // namespace conic
