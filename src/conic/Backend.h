#pragma once

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "conic/SolutionStatus.h"
#include "conic/StandardForm.h"

namespace conic {

// Where an iterative engine may start a solve: the end state of an earlier
// solve of a form with PSD blocks of the same orders (a nearby model, e.g.
// the same constraints under a slightly changed cost). X and S are the
// primal blocks and the dual slacks, dense row-major, in the form's units
// (S = C - A^T y of the minimisation of -s * objective); penalty is the
// engine's penalty in the same units, 0 for its own default. An engine
// that cannot use a start ignores it; it never changes what is proven.
struct StartPoint {
  std::vector<std::vector<double>> X;
  std::vector<std::vector<double>> S;
  double penalty = 0.0;
};

struct Settings {
  // The layer runs its linear algebra on one thread unless told otherwise.
  bool multiThread = false;
  int maxIterations = 100;
  // The SDP engine of this model: "csdp", "first-order" or "auto" (also
  // when empty: the cheaper for the model).
  std::string sdpEngine;
  // The first-order engine solves a theta model in its trace form (a
  // smaller system) when the model has that shape.
  bool thetaTraceForm = true;
  // The second-order-cone method prints its iterations on standard error.
  bool trace = false;
  // Polled between iterations by the engines that can stop early: true ends
  // the solve with its last iterate (status MaxIterations), whose certified
  // bound still holds. Empty: never.
  std::function<bool()> interrupted;
  // The first-order engine: its iteration cap and the relative primal, dual
  // and gap residuals it stops at.
  int firstOrderMaxIterations = 20000;
  double tolerance = 1e-7;
  // A solve may stop as soon as its certified bound is proven on the far
  // side of this value (below it for a maximisation, above for a
  // minimisation); NaN for none. While the iterate's objective is clearly
  // on the near side, a backend may stop at looseTolerance instead.
  double decisionThreshold = std::numeric_limits<double>::quiet_NaN();
  double looseTolerance = 1e-4;
  // How far on the near side the iterate must lie for that loose stop: NaN
  // (the default) for the threshold itself; a caller that still needs the
  // accurate solution just past the threshold names a level farther out.
  double looseStopLevel = std::numeric_limits<double>::quiet_NaN();
  // The relative residuals and gap the second-order cone interior-point
  // solve stops at.
  double interiorPointTolerance = 1e-8;
  // Where the solve may start (null: the engine's own start).
  std::shared_ptr<const StartPoint> start;
};

struct Solution {
  SolutionStatus status = SolutionStatus::Unknown;
  double primalObjective = 0.0;  // includes objectiveConstant, in the model's sense
  // A proven upper bound on the optimum of a maximisation (lower bound of a
  // minimisation), including objectiveConstant, whatever the status; +inf
  // (-inf) when the backend could prove none.
  double certifiedBound = std::numeric_limits<double>::quiet_NaN();
  std::vector<double> x;  // linear variables
  // PSD variables, dense row-major, order psdOrders[k].
  std::vector<std::vector<double>> X;
  int iterations = 0;
  double seconds = 0.0;  // wall time of the backend's solve
  std::string message;   // backend's own words on a failure
  // The engine's state at the end, for a later solve to start from (null
  // when the engine has no use for one, or its state is not finite); its
  // blocks are the form's, and a principal submatrix of each on some of its
  // rows and columns starts the model on those rows and columns. An engine
  // that iterates on a rewritten form lays its own state out in the form's
  // blocks that way (the first-order engine's trace form of theta: in rows
  // and columns 1..n).
  std::shared_ptr<const StartPoint> endPoint;
};

// What every solver behind the layer implements.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  // True when this backend can solve problems with the given structure.
  virtual bool accepts(const StandardForm& form) const = 0;
  virtual Solution solve(const StandardForm& form, const Settings& settings) = 0;
};

}  // namespace conic
