#pragma once

// The pruning rules of the search. A stable set has integer size, so a node
// can beat the incumbent lb only if its bound reaches lb + 1; the semidefinite
// bounds are inexact, so the threshold is lowered by a small tolerance.

// (lb + 1) - 0.00001, with lb + 1 formed in integer arithmetic.
double improvementThreshold(int lb);

// Worker: true when a node with this upper bound cannot beat lb (strict, so a
// bound equal to the threshold is kept).
bool cannotImprove(double upperBound, int lb);

// Worker: true when a stable set of this size beats lb and goes to the master.
bool improvesOn(int value, int lb);

// Master: a queued node is sent only while its bound exceeds the incumbent.
bool worthDispatching(double upperBound, int incumbent);
