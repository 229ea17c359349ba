#include "bundle/MasterQpFirstOrder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Vec = MasterQpFirstOrder::Vec;

// A few rounds of the power method on a symmetric positive semidefinite map
// restricted to the vectors with zero sum (the directions that stay on a
// simplex); `apply` maps v to the map's image of v.
template <typename Apply>
double largestEigenvalueOnZeroSum(int size, Apply apply) {
  if (size < 2) return 0.0;
  Vec v(size), w(size);
  // A fixed start with no symmetry that an eigenvector could be orthogonal to.
  unsigned state = 12345u;
  for (double& x : v) {
    state = state * 1103515245u + 12345u;
    x = static_cast<double>(state >> 8) / 16777216.0 - 0.5;
  }
  auto centre = [size](Vec& x) {
    double mean = 0.0;
    for (double e : x) mean += e;
    mean /= size;
    for (double& e : x) e -= mean;
  };
  auto norm = [](const Vec& x) {
    double s = 0.0;
    for (double e : x) s += e * e;
    return std::sqrt(s);
  };
  centre(v);
  double length = norm(v);
  if (!(length > 0.0)) return 0.0;
  for (double& e : v) e /= length;
  double estimate = 0.0;
  for (int round = 0; round < 40; ++round) {
    apply(v, w);
    centre(w);
    const double next = norm(w);
    if (!(next > 0.0)) return 0.0;
    for (int i = 0; i < size; ++i) v[i] = w[i] / next;
    const bool settled = std::fabs(next - estimate) <= 1e-3 * next;
    estimate = next;
    if (settled) break;
  }
  return estimate;
}

}  // namespace

// The data of one call, with G stored row by row (sumB rows of m entries), so
// that one pass over it forms both G alpha and G'r.
struct MasterQpFirstOrder::Call {
  int m = 0;
  double t = 0.0;
  Vec rowsOfG;
  const Vec* V = nullptr;
  Vec linearLambda;  // D'yhat
};

// A point with everything the method needs of it: the combination
// r = G alpha + D lambda, the gradient and the objective.
struct MasterQpFirstOrder::Iterate {
  Vec alpha;
  Vec lambda;
  Vec r;
  Vec gradAlpha;
  Vec gradLambda;
  double objective = 0.0;
};

// r at the point a step was taken from: now + beta (now - before).
struct MasterQpFirstOrder::Extrapolation {
  const Vec* now;
  const Vec* before;
  double beta;
};

void projectOntoUnitSimplex(double* x, int size) {
  if (size <= 0) return;
  // Michelot's method: the threshold over the entries still above it rises
  // monotonically, so an entry once dropped stays dropped.
  double stackFlags[64];
  std::vector<double> heapFlags;
  double* above = stackFlags;
  if (size > 64) {
    heapFlags.resize(size);
    above = heapFlags.data();
  }
  double sum = 0.0;
  for (int i = 0; i < size; ++i) {
    above[i] = 1.0;
    sum += x[i];
  }
  int count = size;
  double threshold = (sum - 1.0) / count;
  for (;;) {
    int dropped = 0;
    for (int i = 0; i < size; ++i) {
      if (above[i] != 0.0 && x[i] <= threshold) {
        above[i] = 0.0;
        sum -= x[i];
        ++dropped;
      }
    }
    if (dropped == 0 || dropped == count) break;
    count -= dropped;
    threshold = (sum - 1.0) / count;
  }
  for (int i = 0; i < size; ++i) x[i] = above[i] != 0.0 ? std::max(x[i] - threshold, 0.0) : 0.0;
}

MasterQpFirstOrder::MasterQpFirstOrder(const std::vector<int>& tI, const std::vector<int>& bI,
                                       const std::vector<std::vector<std::vector<int>>>& DI) {
  const int p = static_cast<int>(tI.size());
  rowStart_.assign(1, 0);
  columnStart_.assign(1, 0);
  entryStart_.assign(1, 0);
  for (int K = 0; K < p; ++K) {
    for (int s = 0; s < tI[K]; ++s) {
      for (int e = 0; e < bI[K]; ++e) {
        if (DI[K][s][e] == 0) continue;
        entryRow_.push_back(e);
        entryValue_.push_back(DI[K][s][e]);
      }
      entryStart_.push_back(static_cast<int>(entryRow_.size()));
    }
    rowStart_.push_back(rowStart_.back() + bI[K]);
    columnStart_.push_back(columnStart_.back() + tI[K]);
  }
  sumB_ = rowStart_.back();
  sumT_ = columnStart_.back();

  blockCurvature_.resize(p);
  for (int K = 0; K < p; ++K) {
    const int c0 = columnStart_[K];
    Vec image(bI[K]);
    blockCurvature_[K] = largestEigenvalueOnZeroSum(tI[K], [&](const Vec& v, Vec& w) {
      std::fill(image.begin(), image.end(), 0.0);
      for (int s = 0; s < tI[K]; ++s) {
        for (int k = entryStart_[c0 + s]; k < entryStart_[c0 + s + 1]; ++k)
          image[entryRow_[k]] += entryValue_[k] * v[s];
      }
      for (int s = 0; s < tI[K]; ++s) {
        double sum = 0.0;
        for (int k = entryStart_[c0 + s]; k < entryStart_[c0 + s + 1]; ++k)
          sum += entryValue_[k] * image[entryRow_[k]];
        w[s] = sum;
      }
    });
  }
}

namespace {

// <g, x> - min g over one simplex: the linearised objective's largest
// decrease there.
double simplexGap(const double* g, const double* x, int size) {
  if (size == 0) return 0.0;
  double inner = 0.0, smallest = g[0];
  for (int i = 0; i < size; ++i) {
    inner += g[i] * x[i];
    smallest = std::min(smallest, g[i]);
  }
  return inner - smallest;
}

}  // namespace

// r, the gradient, the objective and the Frank-Wolfe gap at (x.alpha,
// x.lambda), in one pass over the rows of G block by block. With `extrapolated`
// it also returns |r - rOf(y)|^2, where rOf(y) = now + beta (now - before) is
// r at the point the step was taken from (r is linear in the point).
double MasterQpFirstOrder::evaluate(const Call& call, Iterate& x, const Extrapolation* extrapolated,
                                    double& distance) const {
  const int m = call.m;
  const double t = call.t;
  const int p = static_cast<int>(blockCurvature_.size());
  double objective = 0.0;
  for (int j = 0; j < m; ++j) objective += (*call.V)[j] * x.alpha[j];
  for (int c = 0; c < sumT_; ++c) objective -= call.linearLambda[c] * x.lambda[c];
  std::fill(x.gradAlpha.begin(), x.gradAlpha.end(), 0.0);
  // Nothing here aliases: said so, the row loops keep their sums in registers.
  double* __restrict gradAlpha = x.gradAlpha.data();
  const double* __restrict alpha = x.alpha.data();
  double square = 0.0;
  double gap = 0.0;
  distance = 0.0;
  for (int K = 0; K < p; ++K) {
    const int b0 = rowStart_[K], b1 = rowStart_[K + 1];
    const int c0 = columnStart_[K], c1 = columnStart_[K + 1];
    double* __restrict r = x.r.data() + b0;
    std::fill(r, r + (b1 - b0), 0.0);
    for (int c = c0; c < c1; ++c) {
      const double weight = x.lambda[c];
      if (weight == 0.0) continue;
      for (int k = entryStart_[c]; k < entryStart_[c + 1]; ++k)
        r[entryRow_[k]] += entryValue_[k] * weight;
    }
    for (int i = 0; i < b1 - b0; ++i) {
      const double* __restrict g = call.rowsOfG.data() + static_cast<size_t>(b0 + i) * m;
      double sum = r[i];
      for (int j = 0; j < m; ++j) sum += g[j] * alpha[j];
      r[i] = sum;
      square += sum * sum;
      for (int j = 0; j < m; ++j) gradAlpha[j] += g[j] * sum;
    }
    if (extrapolated != nullptr) {
      const double beta = extrapolated->beta;
      for (int i = b0; i < b1; ++i) {
        const double now = (*extrapolated->now)[i];
        const double d = x.r[i] - (now + beta * (now - (*extrapolated->before)[i]));
        distance += d * d;
      }
    }
    for (int c = c0; c < c1; ++c) {
      double sum = 0.0;
      for (int k = entryStart_[c]; k < entryStart_[c + 1]; ++k)
        sum += entryValue_[k] * r[entryRow_[k]];
      x.gradLambda[c] = t * sum - call.linearLambda[c];
    }
    gap += simplexGap(x.gradLambda.data() + c0, x.lambda.data() + c0, c1 - c0);
  }
  for (int j = 0; j < m; ++j) gradAlpha[j] = (*call.V)[j] + t * gradAlpha[j];
  x.objective = objective + 0.5 * t * square;
  return gap + simplexGap(gradAlpha, alpha, m);
}

MasterQpFirstOrder::Result MasterQpFirstOrder::solve(const Vec& center, const std::vector<Vec>& G,
                                                     const Vec& V, double t, double tolerance,
                                                     int maxIterations, const Vec& alphaStart,
                                                     const Vec& lambdaStart) const {
  const int m = static_cast<int>(G.size());
  const int p = static_cast<int>(blockCurvature_.size());
  Call call;
  call.m = m;
  call.t = t;
  call.V = &V;
  call.rowsOfG.resize(static_cast<size_t>(sumB_) * m);
  for (int j = 0; j < m; ++j) {
    for (int i = 0; i < sumB_; ++i) call.rowsOfG[static_cast<size_t>(i) * m + j] = G[j][i];
  }
  call.linearLambda.assign(sumT_, 0.0);
  for (int K = 0; K < p; ++K) {
    for (int c = columnStart_[K]; c < columnStart_[K + 1]; ++c) {
      double sum = 0.0;
      for (int k = entryStart_[c]; k < entryStart_[c + 1]; ++k)
        sum += entryValue_[k] * center[rowStart_[K] + entryRow_[k]];
      call.linearLambda[c] = sum;
    }
  }

  // Curvature of each block along feasible steps: t times the largest
  // eigenvalue of its Gram matrix on zero-sum directions, so that each block
  // gets its own step and the small subgraph blocks are not held back by the
  // dense bundle block. The lambda blocks alone are majorised exactly by
  // theirs; the coupling through G alpha + D lambda is taken up by the
  // bundle block at four times its own (since |a + b|^2 <= 4|a|^2 +
  // (4/3)|b|^2) and, for the rest, by the backtracking check below. Of the
  // weights tried on the root run of G(100, 0.15), 4 and 1 took the fewest
  // gradient evaluations (bench/RESULTS.md).
  constexpr double kBundleWeight = 4.0;
  Vec gram(static_cast<size_t>(m) * m, 0.0);
  for (int i = 0; i < sumB_; ++i) {
    const double* g = call.rowsOfG.data() + static_cast<size_t>(i) * m;
    for (int a = 0; a < m; ++a) {
      for (int b = 0; b <= a; ++b) gram[a * m + b] += g[a] * g[b];
    }
  }
  for (int a = 0; a < m; ++a) {
    for (int b = 0; b < a; ++b) gram[b * m + a] = gram[a * m + b];
  }
  double curvatureAlpha = t * largestEigenvalueOnZeroSum(m, [&](const Vec& v, Vec& w) {
                            for (int a = 0; a < m; ++a) {
                              double sum = 0.0;
                              for (int b = 0; b < m; ++b) sum += gram[a * m + b] * v[b];
                              w[a] = sum;
                            }
                          });
  curvatureAlpha *= kBundleWeight;
  Vec curvature(p);
  double largest = curvatureAlpha;
  for (int K = 0; K < p; ++K) {
    curvature[K] = t * blockCurvature_[K];
    largest = std::max(largest, curvature[K]);
  }
  // A block without curvature (one element, or columns that cancel) takes
  // long steps, but not so long that the projection loses its digits.
  const double floor = 1e-6 * largest + 1e-300;
  curvatureAlpha = std::max(curvatureAlpha, floor);
  for (double& c : curvature) c = std::max(c, floor);

  auto fresh = [&]() {
    Iterate x;
    x.alpha.assign(m, 0.0);
    x.lambda.assign(sumT_, 0.0);
    x.r.assign(sumB_, 0.0);
    x.gradAlpha.assign(m, 0.0);
    x.gradLambda.assign(sumT_, 0.0);
    return x;
  };

  Iterate current = fresh();
  if (static_cast<int>(alphaStart.size()) == m) {
    current.alpha = alphaStart;
  } else {
    std::fill(current.alpha.begin(), current.alpha.end(), 1.0 / m);
  }
  projectOntoUnitSimplex(current.alpha.data(), m);
  if (static_cast<int>(lambdaStart.size()) == sumT_) {
    current.lambda = lambdaStart;
  } else {
    for (int K = 0; K < p; ++K) {
      const int c0 = columnStart_[K], c1 = columnStart_[K + 1];
      std::fill(current.lambda.begin() + c0, current.lambda.begin() + c1, 1.0 / (c1 - c0));
    }
  }
  for (int K = 0; K < p; ++K) {
    projectOntoUnitSimplex(current.lambda.data() + columnStart_[K],
                           columnStart_[K + 1] - columnStart_[K]);
  }
  double unused = 0.0;
  double gap = evaluate(call, current, nullptr, unused);
  Iterate previous = current;
  Iterate next = fresh();

  Result result;
  result.iterations = 1;
  double momentum = 1.0;  // FISTA's t_k
  // Backtracking factor on all curvatures, raised whenever a step's exact
  // change of the objective exceeds the model's: every accepted step then
  // descends as the method's analysis needs.
  double sigma = 1.0;
  auto done = [&](double g, const Iterate& x) {
    return g <= tolerance * (1.0 + std::fabs(x.objective));
  };
  while (!done(gap, current) && result.iterations < maxIterations) {
    const double momentumNext = 0.5 * (1.0 + std::sqrt(1.0 + 4.0 * momentum * momentum));
    const double beta = (momentum - 1.0) / momentumNext;
    // The step from y = x + beta (x - x_previous), whose gradient is the same
    // combination of the iterates' gradients (the gradient is affine).
    double stepSquare = 0.0;  // |next - y|^2 in the curvature metric
    double uphill = 0.0;      // <y - next, next - x> in the same metric
    double nextGap = 0.0;
    for (;;) {
      auto stepBlock = [&](const Vec& x, const Vec& xBefore, const Vec& g, const Vec& gBefore,
                           Vec& out, int c0, int c1, double weight) {
        const double step = 1.0 / (sigma * weight);
        for (int c = c0; c < c1; ++c) {
          const double y = x[c] + beta * (x[c] - xBefore[c]);
          out[c] = y - step * (g[c] + beta * (g[c] - gBefore[c]));
        }
        projectOntoUnitSimplex(out.data() + c0, c1 - c0);
        double square = 0.0, inner = 0.0;
        for (int c = c0; c < c1; ++c) {
          const double y = x[c] + beta * (x[c] - xBefore[c]);
          const double d = out[c] - y;
          square += d * d;
          inner -= d * (out[c] - x[c]);
        }
        stepSquare += weight * square;
        uphill += weight * inner;
      };
      stepSquare = 0.0;
      uphill = 0.0;
      stepBlock(current.alpha, previous.alpha, current.gradAlpha, previous.gradAlpha, next.alpha, 0,
                m, curvatureAlpha);
      for (int K = 0; K < p; ++K) {
        stepBlock(current.lambda, previous.lambda, current.gradLambda, previous.gradLambda,
                  next.lambda, columnStart_[K], columnStart_[K + 1], curvature[K]);
      }
      const Extrapolation fromY{&current.r, &previous.r, beta};
      double distance = 0.0;
      nextGap = evaluate(call, next, &fromY, distance);
      ++result.iterations;
      // f is quadratic: f(next) - f(y) - <grad f(y), next - y> is exactly
      // (t/2) |r(next) - r(y)|^2, so the majorisation is checked without
      // subtracting nearly equal objectives.
      if (t * distance <= sigma * stepSquare * (1.0 + 1e-12) ||
          result.iterations >= maxIterations) {
        break;
      }
      sigma *= 2.0;
    }
    // Adaptive restart on the gradient test: momentum that points uphill is
    // dropped.
    if (uphill > 0.0) {
      momentum = 1.0;
      std::swap(current, next);
      previous = current;
    } else {
      momentum = momentumNext;
      std::swap(previous, current);
      std::swap(current, next);
    }
    gap = nextGap;
  }

  result.converged = done(gap, current);
  result.gap = gap;
  result.objective = current.objective;
  result.alpha = std::move(current.alpha);
  result.lambda = std::move(current.lambda);
  result.combination = std::move(current.r);
  return result;
}
