#pragma once

#include <vector>

// The bundle master problem as the quadratic programme it is once the cone
// variables are eliminated,
//
//   minimise V'alpha - <yhat, D lambda> + (t/2) |G alpha + D lambda|^2
//   over alpha in the unit simplex and every lambda_K in its unit simplex,
//
// solved by an accelerated projected-gradient method (FISTA with adaptive
// restarts) from a given start, so that a bundle iteration can continue from
// the previous one's solution. The subgraph blocks D_K are fixed for the
// object's life; G, V, yhat and t come with every call.
class MasterQpFirstOrder {
 public:
  using Vec = std::vector<double>;

  // tI[K] coefficient vectors DI[K][s] of length bI[K] per subgraph K; the
  // caller has checked that the lists agree.
  MasterQpFirstOrder(const std::vector<int>& tI, const std::vector<int>& bI,
                     const std::vector<std::vector<std::vector<int>>>& DI);

  struct Result {
    Vec alpha;
    Vec lambda;       // subgraph by subgraph
    Vec combination;  // G alpha + D lambda at (alpha, lambda)
    double objective = 0.0;
    // Frank-Wolfe gap at (alpha, lambda): the largest decrease of the
    // linearised objective over the feasible set, by convexity an upper
    // bound on objective - minimum.
    double gap = 0.0;
    int iterations = 0;  // gradient evaluations
    bool converged = false;
  };

  // Starts from alphaStart and lambdaStart when they have the right lengths
  // (projected onto the simplices, so any numbers do), otherwise from the
  // simplices' centres, and stops once gap <= tolerance (1 + |objective|)
  // or after maxIterations gradient evaluations; the result lies on the
  // simplices either way.
  Result solve(const Vec& center, const std::vector<Vec>& G, const Vec& V, double t,
               double tolerance, int maxIterations, const Vec& alphaStart,
               const Vec& lambdaStart) const;

  int sumB() const { return sumB_; }
  int sumT() const { return sumT_; }

 private:
  struct Call;
  struct Iterate;
  struct Extrapolation;
  double evaluate(const Call& call, Iterate& x, const Extrapolation* extrapolated,
                  double& distance) const;

  // Rows and columns of block K: rows rowStart_[K] .. rowStart_[K + 1],
  // multipliers columnStart_[K] .. columnStart_[K + 1]; column c's non-zero
  // coefficients are entries entryStart_[c] .. entryStart_[c + 1] of
  // entryRow_ (rows within the block) and entryValue_.
  std::vector<int> rowStart_;
  std::vector<int> columnStart_;
  std::vector<int> entryStart_;
  std::vector<int> entryRow_;
  std::vector<double> entryValue_;
  // Largest eigenvalue of D_K'D_K on the directions that keep the sum of
  // lambda_K: t times it is block K's curvature along feasible steps.
  std::vector<double> blockCurvature_;
  int sumB_ = 0;
  int sumT_ = 0;
};

// Euclidean projection of x[0 .. size) onto the unit simplex.
void projectOntoUnitSimplex(double* x, int size);
