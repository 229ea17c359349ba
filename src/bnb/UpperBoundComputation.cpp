#include "bnb/UpperBoundComputation.h"

UpperBoundComputation::~UpperBoundComputation() = default;
