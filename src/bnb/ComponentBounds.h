#pragma once

#include "bnb/Subproblem.h"

// Bounds a node whose graph falls apart into components one component at a
// time: each gets its own upper bound (g_ubndComp) and stable set
// (g_lbndComp). The node's bound becomes constantTerm plus the sum of the
// components' proven bounds (a component whose bound computation fails adds
// its vertex count), the union of their stable sets is offered as the node's
// stable set, and the branching vertex is the one chosen in the component
// with the largest gap between its bound and its stable set. Returns false,
// having done nothing, when the graph is connected (or empty).
bool boundByComponents(Subproblem& node, int* x, int xLength);
