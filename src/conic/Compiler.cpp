/*
 * Turns a model's variables, rows and objective into one standard form of numbered linear columns,
 * cones and PSD blocks. The column layout comes first and records in the ColumnMap where each
 * element went. Rows and objective are then stated by looking their terms up in that map, so the
 * layout has to be finished before either. Both collect their terms in a RowBuilder, which merges
 * those that meet at one position. Inequality rows become equations by way of one slack column
 * each.
 */
#include "conic/Compiler.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

namespace conic {

namespace {

// One row (or the objective) while it is being stated on the columns.
struct RowBuilder {
  std::vector<std::pair<int, double>> linear;
  std::vector<PsdTriplet> psd;

  void add(const ModelData& model, const ColumnMap& columns, const Term& term) {
    const VariableData& var = model.variables[term.var];
    if (!var.isMatrix) {
      linear.push_back({columns.columnOf[term.var][term.pos], term.coef});
      return;
    }
    // Positions in a matrix variable are row-major, and both halves land in the lower triangle. In
    // order 3, position 5 is (1, 2) and is stored at (2, 1); its coefficient 4 is stored as 2,
    // since that entry stands for (1, 2) and (2, 1) together.
    int i = static_cast<int>(term.pos / var.size);
    int j = static_cast<int>(term.pos % var.size);
    // Lower-triangle data counts twice off the diagonal.
    double value = i == j ? term.coef : 0.5 * term.coef;
    // The leading 0 is a placeholder row that stateRows overwrites; objective entries keep it.
    psd.push_back({0, columns.blockOf[term.var], std::max(i, j), std::min(i, j), value});
  }

  // Sums coefficients that meet at one position and drops exact zeros.
  void merge() {
    std::sort(linear.begin(), linear.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // `out` counts the entries kept so far and never passes `t`, so compacting in place is
    // possible. It relies on the sort having put equal columns side by side.
    std::size_t out = 0;
    for (std::size_t t = 0; t < linear.size(); ++t) {
      if (out > 0 && linear[out - 1].first == linear[t].first)
        linear[out - 1].second += linear[t].second;
      else
        linear[out++] = linear[t];
    }
    linear.resize(out);
    // Zeros go only after the summing, because coefficients can cancel: (3, 1), (1, 2), (3, -1)
    // becomes (1, 2), (3, 0) and then just (1, 2).
    linear.erase(
        std::remove_if(linear.begin(), linear.end(), [](const auto& e) { return e.second == 0.0; }),
        linear.end());
    auto key = [](const PsdTriplet& t) { return std::make_tuple(t.block, t.i, t.j); };
    std::sort(psd.begin(), psd.end(),
              [&](const PsdTriplet& a, const PsdTriplet& b) { return key(a) < key(b); });
    out = 0;
    for (std::size_t t = 0; t < psd.size(); ++t) {
      if (out > 0 && key(psd[out - 1]) == key(psd[t]))
        psd[out - 1].value += psd[t].value;
      else
        psd[out++] = psd[t];
    }
    psd.resize(out);
    psd.erase(
        std::remove_if(psd.begin(), psd.end(), [](const PsdTriplet& t) { return t.value == 0.0; }),
        psd.end());
  }

  void clear() {
    linear.clear();
    psd.clear();
  }
};

// Lays out the linear columns: free elements, non-negative elements and
// slacks, then the cone blocks; returns the first slack column.
int layOutColumns(const ModelData& model, int numSlacks, CompiledModel& out) {
  ColumnMap& columns = out.columns;
  // The counts are needed before any column is handed out, as each group starts where the one
  // before ends. With 2 free elements, 3 non-negative ones and 1 slack, the groups start at 0, 2
  // and 5, and the cone blocks at 6.
  int numFree = 0;
  int numNonNegative = 0;
  for (const VariableData& var : model.variables)
    for (int cone : var.coneOf) {
      numFree += cone == kFreeElement;
      numNonNegative += cone == kNonNegativeElement;
    }
  int nextFree = 0;
  int nextNonNegative = numFree;
  int nextPsd = 0;
  for (const VariableData& var : model.variables) {
    columns.blockOf.push_back(var.isMatrix ? nextPsd++ : -1);
    if (var.isMatrix) out.form.psdOrders.push_back(var.size);
    // Elements of cone blocks stay at -1 here until the loop over model.cones gives them their
    // columns.
    std::vector<int> columnOf(var.coneOf.size(), -1);
    for (std::size_t p = 0; p < var.coneOf.size(); ++p) {
      if (var.coneOf[p] == kFreeElement) columnOf[p] = nextFree++;
      if (var.coneOf[p] == kNonNegativeElement) columnOf[p] = nextNonNegative++;
    }
    columns.columnOf.push_back(std::move(columnOf));
  }
  int firstSlack = numFree + numNonNegative;
  int next = firstSlack + numSlacks;
  std::vector<Cone>& cones = out.form.cones;
  if (numFree > 0) cones.push_back({ConeKind::Free, numFree});
  // Slacks share one cone with the non-negative elements, which requires their columns to be
  // adjacent.
  if (numNonNegative + numSlacks > 0)
    cones.push_back({ConeKind::NonNegative, numNonNegative + numSlacks});
  for (const ConeBlock& block : model.cones) {
    // Members get consecutive columns in their listed order, so each keeps its role within the
    // cone.
    for (const auto& [var, pos] : block.members) columns.columnOf[var][pos] = next++;
    cones.push_back({block.kind, static_cast<int>(block.members.size())});
  }
  return firstSlack;
}

void stateRows(const ModelData& model, int firstSlack, CompiledModel& out) {
  StandardForm& form = out.form;
  const LinearTerms& rows = model.rows;
  form.numRows = rows.size();
  form.b = model.rowRhs;
  RowBuilder row;
  int nextSlack = firstSlack;
  for (int r = 0; r < rows.size(); ++r) {
    row.clear();
    for (long long t = rows.start[r]; t < rows.start[r + 1]; ++t)
      row.add(model, out.columns, rows.terms[t]);
    // The slack is non-negative, so its sign gives the direction: x >= 3 becomes x - s = 3, and x
    // = 5 gives s = 2. Other inequalities add the slack.
    if (model.rowKind[r] != RowKind::Equal)
      row.linear.push_back({nextSlack++, model.rowKind[r] == RowKind::GreaterThan ? -1.0 : 1.0});
    row.merge();
    for (const auto& [col, value] : row.linear) form.A.push_back({r, col, value});
    for (PsdTriplet t : row.psd) {
      t.row = r;
      form.psdA.push_back(t);
    }
  }
}

void stateObjective(const ModelData& model, CompiledModel& out) {
  StandardForm& form = out.form;
  form.sense = model.sense;
  form.c.assign(form.numLinear(), 0.0);
  if (!model.hasObjective) return;
  RowBuilder objective;
  for (const Term& term : model.objective.terms) objective.add(model, out.columns, term);
  objective.merge();
  // Plain assignment is enough because merge left at most one entry per column.
  for (const auto& [col, value] : objective.linear) form.c[col] = value;
  form.psdObjective = std::move(objective.psd);
  form.objectiveConstant = model.objective.constant[0];
}

}  // namespace

CompiledModel compile(const ModelData& model) {
  CompiledModel out;
  // This must count exactly the rows for which stateRows adds a slack, or slack columns would run
  // into the cone blocks.
  int numSlacks =
      static_cast<int>(std::count_if(model.rowKind.begin(), model.rowKind.end(),
                                     [](RowKind kind) { return kind != RowKind::Equal; }));
  int firstSlack = layOutColumns(model, numSlacks, out);
  stateRows(model, firstSlack, out);
  stateObjective(model, out);
  return out;
}

}  // namespace conic
