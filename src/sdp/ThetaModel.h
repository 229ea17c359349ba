#pragma once

#include <memory>
#include <vector>

class Graph;

namespace conic {
class Matrix;
class Model;
class Variable;
}  // namespace conic

// The theta model of a graph with n vertices, on a matrix X of order n + 1
// (row and column 0 homogenise, v belongs to vertex v): X psd, X(0, 0) = 1,
// X(0, v) = X(v, v) for every vertex and X(u, v) = 0 for every edge. The
// theta bound maximises the sum of X(v, v); the oracle of the bundle method
// states the same constraints under a cost matrix changed by its multipliers.

// The matrices A of the constraints <A, X> = 0: one per vertex v = 1..n, then
// one per edge in list order. Loops (v, v) are no constraint on a stable set
// anywhere else in the search, so they are left out here too.
std::vector<std::shared_ptr<conic::Matrix>> thetaConstraintMatrices(const Graph& graph);

// Adds X, X(0, 0) = 1 and <A, X> = 0 for every A of `constraints` (as made by
// thetaConstraintMatrices for a graph of n vertices) to `model`; returns X.
// The objective is the caller's.
std::shared_ptr<conic::Variable> stateThetaConstraints(
    conic::Model& model, int n, const std::vector<std::shared_ptr<conic::Matrix>>& constraints);

// Declares to `model` the proven size of the points of the theta model under
// its own cost (thetaCostMatrix), which the certified bound rests on: tr X
// is at most n + 1 and equals 1 + the objective; `simplexBlocks`
// non-negative vectors of sum 1 added to the model count too.
void boundThetaModelSize(conic::Model& model, int n, int simplexBlocks);

// The cost matrix of theta itself: 1 at (v, v) for v = 1..n, order n + 1.
std::shared_ptr<conic::Matrix> thetaCostMatrix(int n);
