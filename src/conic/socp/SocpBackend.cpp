/*
 * Solves a linear or second-order cone problem given in standard form by rewriting it for
 * InteriorPoint and translating the answer back. The input is checked first, because the later
 * steps index by cone offset, row and column without testing them. The cone list then yields
 * solver blocks and marks where rotated blocks start, and those marks drive one change of
 * variables applied to the matrix, the cost and finally the solution. Maximisation is turned into
 * minimisation by negating the cost, while the reported objective uses the caller's own cost and
 * constant.
 */
#include "conic/socp/SocpBackend.h"

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "conic/socp/ConeProduct.h"
#include "conic/socp/InteriorPoint.h"

namespace conic {

namespace {

constexpr double kHalfSqrt2 = 0.70710678118654752440;

void check(bool condition, const char* message) {
  if (!condition) throw std::invalid_argument(message);
}

void validate(const StandardForm& form, const Settings& settings) {
  check(form.numRows >= 0, "form.numRows: negative");
  for (const Cone& cone : form.cones) {
    // Free and non-negative cones may have size 0; the two quadratic kinds need their leading
    // coordinates.
    check(cone.size >= 0, "form.cones: negative cone size");
    check(cone.kind != ConeKind::RotatedQuadratic || cone.size >= 2,
          "form.cones: rotated quadratic cone of size below 2");
    check(cone.kind != ConeKind::Quadratic || cone.size >= 1,
          "form.cones: quadratic cone of size 0");
  }
  const int n = form.numLinear();
  // The lengths must match before solve maps the raw arrays, since Eigen::Map reads as many values
  // as it is told to.
  check(static_cast<int>(form.c.size()) == n, "form.c: length differs from the linear variables");
  check(static_cast<int>(form.b.size()) == form.numRows, "form.b: length differs from numRows");
  for (double v : form.c) check(std::isfinite(v), "form.c: value not finite");
  for (double v : form.b) check(std::isfinite(v), "form.b: value not finite");
  for (const Triplet& t : form.A) {
    check(t.row >= 0 && t.row < form.numRows, "form.A: row index out of range");
    check(t.col >= 0 && t.col < n, "form.A: column index out of range");
    check(std::isfinite(t.value), "form.A: value not finite");
  }
  check(settings.maxIterations >= 0, "settings.maxIterations: negative");
}

// The solver's variables: rotated blocks (r, s, w) become second-order blocks
// ((r + s)/sqrt2, (r - s)/sqrt2, w). The map is orthogonal and its own inverse.
struct Conversion {
  std::vector<ConeProduct::Block> blocks;
  std::vector<bool> rotatedHead;  // first coordinate of a rotated block
};

Conversion convertCones(const StandardForm& form) {
  Conversion conv;
  conv.rotatedHead.assign(form.numLinear(), false);
  int offset = 0;
  for (const Cone& cone : form.cones) {
    if (cone.size > 0) {
      // Both quadratic kinds end up as second-order blocks; a rotated one differs only in the mark
      // on its first coordinate.
      ConeProduct::Kind kind = ConeProduct::Kind::SecondOrder;
      if (cone.kind == ConeKind::Free) kind = ConeProduct::Kind::Free;
      if (cone.kind == ConeKind::NonNegative) kind = ConeProduct::Kind::NonNegative;
      if (cone.kind == ConeKind::RotatedQuadratic) conv.rotatedHead[offset] = true;
      conv.blocks.push_back({kind, offset, cone.size});
    }
    offset += cone.size;
  }
  return conv;
}

// Applies the rotation to entry (index, value): calls emit(index', value')
// once or twice.
template <typename Emit>
void rotate(const std::vector<bool>& rotatedHead, int index, double value, Emit emit) {
  // With 3 at r and 1 at s, r emits 2.12 twice and s emits 0.71 and -0.71, which sum to 2.83 and
  // 1.41. Callers must therefore add up what lands on the same index. index + 1 stays inside the
  // block because a rotated cone has at least two coordinates.
  if (rotatedHead[index]) {
    emit(index, kHalfSqrt2 * value);
    emit(index + 1, kHalfSqrt2 * value);
  } else if (index > 0 && rotatedHead[index - 1]) {
    emit(index - 1, kHalfSqrt2 * value);
    emit(index, -kHalfSqrt2 * value);
  } else {
    emit(index, value);
  }
}

// A with the rotation applied, in compressed form: entries counted per
// column, placed, then each column sorted by row with repeated positions
// summed. A general triplet sort costs several times as much on the half
// million entries of a bundle master problem.
Eigen::SparseMatrix<double> rotatedMatrix(const StandardForm& form,
                                          const std::vector<bool>& rotatedHead) {
  const int n = form.numLinear();
  std::vector<int> start(n + 1, 0);
  for (const Triplet& t : form.A) {
    // The filling pass below must skip the same entries, or the counts would not match what is
    // placed.
    if (t.value == 0.0) continue;
    rotate(rotatedHead, t.col, t.value, [&](int col, double) { ++start[col + 1]; });
  }
  // Counts become column starts: 2, 0 and 3 entries give starts 0, 2, 2, 5.
  for (int col = 0; col < n; ++col) start[col + 1] += start[col];
  std::vector<std::pair<int, double>> entries(start[n]);
  std::vector<int> next(start.begin(), start.end() - 1);
  for (const Triplet& t : form.A) {
    if (t.value == 0.0) continue;
    rotate(rotatedHead, t.col, t.value, [&](int col, double value) {
      entries[next[col]++] = {t.row, value};
    });
  }
  Eigen::SparseMatrix<double> A(form.numRows, n);
  A.resizeNonZeros(start[n]);
  int position = 0;
  for (int col = 0; col < n; ++col) {
    A.outerIndexPtr()[col] = position;
    const auto first = entries.begin() + start[col];
    const auto last = entries.begin() + start[col + 1];
    auto byRow = [](const std::pair<int, double>& a, const std::pair<int, double>& b) {
      return a.first < b.first;
    };
    // The stable sort keeps repeated positions in input order, so they are summed in that order.
    if (!std::is_sorted(first, last, byRow)) std::stable_sort(first, last, byRow);
    for (auto it = first; it != last; ++it) {
      // Repeats arise even from distinct input, when r and s both occur in a row. The first test
      // keeps a column's first entry from merging into the previous column. Entries that cancel
      // stay stored as zeros.
      if (position > A.outerIndexPtr()[col] && A.innerIndexPtr()[position - 1] == it->first) {
        A.valuePtr()[position - 1] += it->second;
        continue;
      }
      A.innerIndexPtr()[position] = it->first;
      A.valuePtr()[position] = it->second;
      ++position;
    }
  }
  A.outerIndexPtr()[n] = position;
  // Merging can leave fewer entries than were reserved, so the storage is cut to the final count.
  A.resizeNonZeros(position);
  return A;
}

// Serves both directions, cost to solver and solution back, as the rotation is its own inverse.
Eigen::VectorXd rotateVector(const std::vector<bool>& rotatedHead, const Eigen::VectorXd& v) {
  Eigen::VectorXd out = Eigen::VectorXd::Zero(v.size());
  for (int i = 0; i < v.size(); ++i) {
    rotate(rotatedHead, i, v[i], [&](int j, double value) { out[j] += value; });
  }
  return out;
}

double infinity(bool positive) {
  return positive ? std::numeric_limits<double>::infinity()
                  : -std::numeric_limits<double>::infinity();
}

}  // namespace

bool SocpBackend::accepts(const StandardForm& form) const {
  return form.psdOrders.empty() && form.psdA.empty() && form.psdObjective.empty();
}

Solution SocpBackend::solve(const StandardForm& form, const Settings& settings) {
  check(accepts(form), "form: the second-order-cone backend takes no PSD variables");
  validate(form, settings);
  if (!settings.multiThread) Eigen::setNbThreads(1);
  const bool maximize = form.sense == Sense::Maximize;
  const int n = form.numLinear();
  const Conversion conv = convertCones(form);

  // InteriorPoint keeps references to A, b and c, so these locals must outlive it.
  const Eigen::SparseMatrix<double> A = rotatedMatrix(form, conv.rotatedHead);
  const Eigen::VectorXd b = Eigen::Map<const Eigen::VectorXd>(form.b.data(), form.numRows);
  const Eigen::VectorXd cOriginal = Eigen::Map<const Eigen::VectorXd>(form.c.data(), n);
  const Eigen::VectorXd c = rotateVector(conv.rotatedHead, maximize ? -cOriginal : cOriginal);

  Solution solution;
  // Without variables the constraints read 0 = b, so the problem is feasible exactly when b is
  // empty or zero, and the objective is the constant alone.
  if (n == 0) {
    const bool feasible = b.size() == 0 || b.lpNorm<Eigen::Infinity>() == 0.0;
    solution.status = feasible ? SolutionStatus::Optimal : SolutionStatus::PrimalInfeasible;
    solution.primalObjective = feasible ? form.objectiveConstant : infinity(!maximize);
    denseColumns_ = 0;
    return solution;
  }
  InteriorPoint ipm(A, b, c, ConeProduct(conv.blocks, n), denseThreshold_);
  const InteriorPoint::Result result =
      ipm.solve(settings.maxIterations, settings.interiorPointTolerance, settings.trace);
  denseColumns_ = result.denseColumns;
  solution.status = result.status;
  solution.iterations = result.iterations;
  solution.message = result.message;
  // The iterate may be empty, in which case x and the objective are not set here.
  if (result.x.size() == n) {
    const Eigen::VectorXd x = rotateVector(conv.rotatedHead, result.x);
    solution.x.assign(x.data(), x.data() + n);
    solution.primalObjective = cOriginal.dot(x) + form.objectiveConstant;
  }
  // Must follow the block above, whose objective it replaces: for a dual infeasible problem x is
  // only a ray. An infeasible minimisation reports plus infinity and an unbounded one minus
  // infinity; maximisation swaps the signs.
  if (result.status == SolutionStatus::PrimalInfeasible) {
    solution.primalObjective = infinity(!maximize);
  } else if (result.status == SolutionStatus::DualInfeasible) {
    solution.primalObjective = infinity(maximize);
  }
  return solution;
}

}  // namespace conic
