/*
 * Drops empty and repeated rows from a standard form and reports contradictions among them. Each
 * row becomes a sorted list of pointers to its triplets, is hashed, and is compared in full with
 * earlier kept rows of the same hash. The kept rows are renumbered in their old order. The form is
 * rewritten only on success, so a contradiction leaves it as it was and fills in `reason`.
 */
#include "conic/Presolve.h"

#include <algorithm>
#include <functional>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace conic {

namespace {

// The coefficients of one row, in the order the form lists them.
struct RowView {
  // These point into form.A and form.psdA, which must not change while the views are in use.
  std::vector<const Triplet*> linear;
  std::vector<const PsdTriplet*> psd;

  // Has to run before hash() and sameCoefficients(), which both go by position: 2x + y and y + 2x
  // match only once sorted.
  void sort() {
    std::sort(linear.begin(), linear.end(),
              [](const Triplet* a, const Triplet* b) { return a->col < b->col; });
    std::sort(psd.begin(), psd.end(), [](const PsdTriplet* a, const PsdTriplet* b) {
      return std::tie(a->block, a->i, a->j) < std::tie(b->block, b->i, b->j);
    });
  }

  bool empty() const { return linear.empty() && psd.empty(); }

  bool sameCoefficients(const RowView& other) const {
    if (linear.size() != other.linear.size() || psd.size() != other.psd.size()) return false;
    // Values are compared exactly and without scaling, so x = 1 and 2x = 2 both stay.
    for (std::size_t t = 0; t < linear.size(); ++t)
      if (linear[t]->col != other.linear[t]->col || linear[t]->value != other.linear[t]->value)
        return false;
    for (std::size_t t = 0; t < psd.size(); ++t) {
      const PsdTriplet& a = *psd[t];
      const PsdTriplet& b = *other.psd[t];
      if (a.block != b.block || a.i != b.i || a.j != b.j || a.value != b.value) return false;
    }
    return true;
  }

  // A collision costs only an extra comparison, as presolve() confirms each match by its
  // coefficients.
  std::size_t hash() const {
    std::size_t h = linear.size() * 31 + psd.size();
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    for (const Triplet* t : linear) {
      mix(std::hash<int>()(t->col));
      mix(std::hash<double>()(t->value));
    }
    for (const PsdTriplet* t : psd) {
      mix(std::hash<int>()(t->block));
      mix(std::hash<int>()(t->i * 65599 + t->j));
      mix(std::hash<double>()(t->value));
    }
    return h;
  }
};

}  // namespace

bool presolve(StandardForm& form, std::string& reason) {
  std::vector<RowView> rows(form.numRows);
  for (const Triplet& t : form.A) rows[t.row].linear.push_back(&t);
  for (const PsdTriplet& t : form.psdA) rows[t.row].psd.push_back(&t);
  for (RowView& row : rows) row.sort();

  std::vector<int> newIndex(form.numRows, -1);
  std::unordered_multimap<std::size_t, int> seen;
  int kept = 0;
  for (int r = 0; r < form.numRows; ++r) {
    if (rows[r].empty()) {
      // 0 = 0 says nothing; the row is dropped by leaving its newIndex at -1.
      if (form.b[r] == 0.0) continue;
      reason = "row " + std::to_string(r) + " states 0 = " + std::to_string(form.b[r]);
      return false;
    }
    std::size_t h = rows[r].hash();
    bool duplicate = false;
    auto [first, last] = seen.equal_range(h);
    for (auto it = first; it != last && !duplicate; ++it) {
      if (!rows[r].sameCoefficients(rows[it->second])) continue;
      if (form.b[r] != form.b[it->second]) {
        reason = "rows " + std::to_string(it->second) + " and " + std::to_string(r) +
                 " have the same coefficients but different right-hand sides";
        return false;
      }
      duplicate = true;
    }
    if (duplicate) continue;
    // Only kept rows are entered, so a repeat is compared with, and reported against, its first
    // occurrence.
    seen.emplace(h, r);
    // With four rows, the second repeating the first, newIndex ends as 0, -1, 1, 2.
    newIndex[r] = kept++;
  }
  // Nothing was dropped, so the numbering is unchanged and the copying can be skipped.
  if (kept == form.numRows) return true;

  std::vector<Triplet> A;
  std::vector<PsdTriplet> psdA;
  std::vector<double> b(kept);
  for (const Triplet& t : form.A)
    if (newIndex[t.row] >= 0) A.push_back({newIndex[t.row], t.col, t.value});
  for (const PsdTriplet& t : form.psdA)
    if (newIndex[t.row] >= 0) psdA.push_back({newIndex[t.row], t.block, t.i, t.j, t.value});
  for (int r = 0; r < form.numRows; ++r)
    if (newIndex[r] >= 0) b[newIndex[r]] = form.b[r];
  // Replaced only now, because the loops above still read the old arrays and the old row count.
  // The pointers in `rows` are invalid from here on.
  form.A = std::move(A);
  form.psdA = std::move(psdA);
  form.b = std::move(b);
  form.numRows = kept;
  return true;
}

}  // namespace conic
