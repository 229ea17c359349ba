#include "bnb/LowerBoundComputation.h"

LowerBoundComputation::~LowerBoundComputation() = default;
