#include "bundle/BundleMethod.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include "bnb/Params.h"
#include "bundle/BundlePoint.h"
#include "bundle/WeightControl.h"
#include "run/Deadline.h"
#include "run/ErrorLine.h"

namespace {

using Vec = std::vector<double>;

double dot(const Vec& a, const Vec& b) {
  double sum = 0.0;
  for (size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

// a + factor * b
Vec axpy(const Vec& a, double factor, const Vec& b) {
  Vec result(a);
  for (size_t i = 0; i < result.size(); ++i) result[i] += factor * b[i];
  return result;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct Evaluation {
  double stableSetValue = 0.0;
  double sdpValue = 0.0;
  double sdpBound = 0.0;
  Vec subgradient;
  Vec primal;
  // The model's value of f, from the primal objective of the solve.
  double value() const { return sdpValue + stableSetValue; }
  // A proven upper bound: weak duality holds for any multipliers.
  double provenBound() const { return sdpBound + stableSetValue; }
};

int evaluate(ExactSubgraphOracle& oracle, const Vec& y, Evaluation& result, BundleRunStats& stats) {
  const auto start = std::chrono::steady_clock::now();
  const int status = oracle.oracle(y, result.stableSetValue, result.sdpValue, result.sdpBound,
                                   result.subgradient, result.primal);
  stats.oracleSeconds += secondsSince(start);
  if (oracle.lastCallSolved()) ++stats.oracleCalls;
  return status;
}

// The smallest proven bound of the run so far, one entry per evaluation.
class ProvenBounds {
 public:
  void add(double bound) {
    history_.push_back(history_.empty() ? bound : std::min(history_.back(), bound));
  }
  double best() const { return history_.back(); }

  bool prunes(const BundleStopRule& rule) const { return best() < rule.pruneBelow; }

  // True when the recent decrease, continued over `iterationsLeft`, cannot
  // take the bound below the threshold.
  bool outOfReach(const BundleStopRule& rule, int iterationsLeft) const {
    const int window = rule.window;
    if (window <= 0 || !std::isfinite(rule.pruneBelow) ||
        static_cast<int>(history_.size()) <= window) {
      return false;
    }
    const double decrease = history_[history_.size() - 1 - window] - best();
    const double reach = rule.optimism * decrease / window * iterationsLeft;
    return best() - reach >= rule.pruneBelow;
  }

 private:
  std::vector<double> history_;
};

// The first-order oracle's tolerance for the next evaluation, from the
// predicted decrease v: its certified bound lies about five tolerances
// (relative) above its value, which is kept near a quarter of v. Early
// iterations, with large v, stop at the loosest; the last, where the bound
// is decided, at the tightest (G(100, 0.3): a sixth less oracle time than a
// fixed 1e-5 for the same bound, bench/RESULTS.md).
double oracleTolerance(double v, double centerValue) {
  constexpr double kLoosest = 1e-4;
  constexpr double kTightest = 1e-6;
  if (!(v > 0.0)) return kTightest;
  return std::clamp(v / (20.0 * (1.0 + std::fabs(centerValue))), kTightest, kLoosest);
}

// Value at y of the cut of `element`: h(point) + <y - point, subgradient>.
double cutValue(const BundlePoint& element, const Vec& y) {
  return element.value + dot(axpy(y, -1.0, element.point), element.subgradient);
}

// Y of the weight interpolation: f_C - h_C - <a_E, centre>, where the
// aggregate of the explicit part a_E = u (centre - trial) - sum_j alpha_j G_j
// equals the master's D lambda.
double explicitPartGap(double fC, double hC, double u, const Vec& center, const Vec& trial,
                       const std::vector<Vec>& G, const Vec& alpha) {
  Vec aE = axpy(center, -1.0, trial);
  for (double& entry : aE) entry *= u;
  for (size_t j = 0; j < G.size(); ++j) aE = axpy(aE, -alpha[j], G[j]);
  return fC - hC - dot(aE, center);
}

Vec aggregatePrimalOf(const std::vector<BundlePoint>& bundle, const Vec& alpha) {
  Vec aggregate(bundle.front().primal.size(), 0.0);
  for (size_t j = 0; j < bundle.size(); ++j)
    aggregate = axpy(aggregate, alpha[j], bundle[j].primal);
  return aggregate;
}

// Drops the non-centre entries whose multiplier is below 0.01, then puts the
// new entry in front of the centre's (null step) or after it (serious step).
template <typename T>
void updateBundle(std::vector<T>& list, const Vec& alpha, T entry, bool serious) {
  std::vector<T> kept;
  for (size_t j = 0; j + 1 < list.size(); ++j) {
    if (!(alpha[j] < 0.01)) kept.push_back(std::move(list[j]));
  }
  if (serious) {
    kept.push_back(std::move(list.back()));
    kept.push_back(std::move(entry));
  } else {
    kept.push_back(std::move(entry));
    kept.push_back(std::move(list.back()));
  }
  list = std::move(kept);
}

// alpha after the same update as the bundle's: the dropped entries go, the
// new element gets 0, and the rest is scaled back onto the simplex.
Vec carriedMultipliers(const Vec& alpha, bool serious) {
  Vec carried(alpha);
  updateBundle(carried, alpha, 0.0, serious);
  double sum = 0.0;
  for (double a : carried) sum += a;
  if (sum > 0.0) {
    for (double& a : carried) a /= sum;
  }
  return carried;
}

int fail(BundleRunStats& stats) {
  stats.stop = BundleStop::Failed;
  return -1;
}

}  // namespace

BundleMethod::BundleMethod() = default;

BundleMethod::~BundleMethod() = default;

int BundleMethod::minimizeLagrangianDual(ExactSubgraphOracle oracle, BundleMasterProblem master,
                                         std::vector<double>& startPoint, double u,
                                         const BundleStopRule& stopRule, double& bound,
                                         std::vector<double>& finalCenter,
                                         std::vector<double>& centerSubgradient,
                                         std::vector<double>& aggregatePrimal,
                                         BundleRunStats& stats) {
  stats = BundleRunStats{};
  if (!(u > 0.0) || !std::isfinite(u)) {
    throw std::invalid_argument("u: the initial weight must be positive and finite");
  }
  const double mL = params.bundleSeriousStepFactor;
  const double eps = params.bundleTolerance;
  const int maxIterations = params.bundleMaxIterations;

  Evaluation start;
  if (evaluate(oracle, startPoint, start, stats) == -1) return -1;
  ProvenBounds proven;
  proven.add(start.provenBound());
  stats.startBound = proven.best();
  // Only a certified number may prune or become the bound.
  if (!std::isfinite(proven.best())) return -1;
  stats.stop = proven.prunes(stopRule) ? BundleStop::Pruned : BundleStop::IterationLimit;
  Vec center = startPoint;
  Vec centerGradient = start.subgradient;
  double fC = start.value();
  std::vector<BundlePoint> bundle{
      BundlePoint(startPoint, start.sdpValue, start.subgradient, start.primal)};
  std::vector<int> origins{0};
  int centerOrigin = 0;
  // Without a master solve the start point's element carries the whole weight.
  Vec alpha{1.0};
  // The last solve's multipliers carried through the bundle's update: where
  // a first-order master starts.
  Vec alphaStart;
  WeightControl weight(u);

  for (int W = 0; W < maxIterations && stats.stop != BundleStop::Pruned; ++W) {
    const double hC = bundle.back().value;
    Vec V;
    std::vector<Vec> G;
    for (const BundlePoint& element : bundle) {
      V.push_back(hC - cutValue(element, center));
      G.push_back(element.subgradient);
    }
    Vec trial;
    double solveSeconds = 0.0;
    const auto masterStart = std::chrono::steady_clock::now();
    const int masterStatus = master.get_new_trial_point(center, G, V, 1.0 / weight.u, trial, alpha,
                                                        solveSeconds, alphaStart);
    stats.masterSeconds += secondsSince(masterStart);
    stats.masterGradientEvaluations += master.lastFirstOrderIterations;
    stats.masterFallbacks = master.firstOrderFallbacks;
    if (masterStatus == -1) return fail(stats);
    ++stats.iterations;

    Evaluation next;
    if (evaluate(oracle, trial, next, stats) == -1) {
      // A solve the run's deadline stopped ends the run with the bound it
      // has proven so far, as its iteration limit would.
      if (processDeadline().passed() && std::isfinite(proven.best())) break;
      return fail(stats);
    }
    proven.add(next.provenBound());
    double hModel = -std::numeric_limits<double>::infinity();
    for (const BundlePoint& element : bundle) hModel = std::max(hModel, cutValue(element, trial));
    const double v = fC - (next.stableSetValue + hModel);
    const double fPlus = next.value();
    const double delta = fC - fPlus;
    const bool serious = !(delta < mL * v);
    oracle.setFirstOrderTolerance(oracleTolerance(v, fC));

    BundleIterationRecord record;
    record.serious = serious;
    record.provenBound = proven.best();
    record.weightBefore = weight.u;
    record.centerValue = fC;
    record.trialValue = fPlus;
    record.predictedDecrease = v;
    record.alpha = alpha;

    if (serious) {
      weight.seriousStep(fPlus, fC, v);
      center = trial;
      centerGradient = next.subgradient;
      fC = fPlus;
      centerOrigin = W + 1;
    } else {
      const double Y = explicitPartGap(fC, hC, weight.u, center, trial, G, alpha);
      const Vec w = axpy(trial, -1.0, center);
      const double e = hC - next.sdpValue + dot(next.subgradient, w);
      weight.nullStep(Y, delta, v, w, e);
    }
    record.weightAfter = weight.u;
    record.counterAfter = weight.weightCounter;

    if (proven.prunes(stopRule)) {
      stats.stop = BundleStop::Pruned;
    } else if (eps >= v) {
      stats.stop = BundleStop::Converged;
    } else if (proven.outOfReach(stopRule, maxIterations - 1 - W)) {
      stats.stop = BundleStop::Hopeless;
    }
    // Past the run's deadline the budget counts as used up: the bound so far
    // is proven, and a node at the limit is not worth more solves.
    const bool stop = stats.stop != BundleStop::IterationLimit || processDeadline().passed();
    if (!stop && W < maxIterations - 1) {
      alphaStart = carriedMultipliers(alpha, serious);
      updateBundle(bundle, alpha, BundlePoint(trial, next.sdpValue, next.subgradient, next.primal),
                   serious);
      updateBundle(origins, alpha, W + 1, serious);
    }
    record.bundleOrigins = origins;
    record.centerOrigin = centerOrigin;
    stats.records.push_back(std::move(record));
    if (stop) break;
  }

  finalCenter = center;
  bound = proven.best();
  centerSubgradient = centerGradient;
  aggregatePrimal = aggregatePrimalOf(bundle, alpha);
  return 0;
}
