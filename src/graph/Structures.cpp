#include "graph/Structures.h"

Structures::~Structures() = default;
