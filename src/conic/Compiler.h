#pragma once

#include "conic/ModelData.h"
#include "conic/StandardForm.h"

namespace conic {

struct CompiledModel {
  StandardForm form;
  ColumnMap columns;
};

// States the model in the standard form. Linear columns come in the order
// free elements, non-negative elements and inequality slacks, then one block
// per cone; every matrix variable is one PSD block. Coefficients that meet at
// one position are summed and exact zeros dropped.
CompiledModel compile(const ModelData& model);

}  // namespace conic
