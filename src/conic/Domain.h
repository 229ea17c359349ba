#pragma once

#include <memory>
#include <vector>

namespace conic {

class Matrix;

// Where a variable lives or what a constraint demands of its left side.
// Right-hand sides are either one value for every element or one value per
// element (row-major for matrices).
class Domain {
 public:
  enum class Kind {
    Free,
    EqualsTo,
    GreaterThan,
    LessThan,
    PSDCone,
    RotatedQCone,  // (r, s, w): 2 r s >= |w|^2, r, s >= 0
    QCone,         // (t, w): t >= |w|
  };

  static std::shared_ptr<Domain> unbounded();
  static std::shared_ptr<Domain> unbounded(int size);
  static std::shared_ptr<Domain> equalsTo(double value);
  static std::shared_ptr<Domain> equalsTo(const std::vector<double>& values);
  static std::shared_ptr<Domain> equalsTo(const std::shared_ptr<Matrix>& values);
  static std::shared_ptr<Domain> greaterThan(double value);
  static std::shared_ptr<Domain> greaterThan(double value, int size);
  static std::shared_ptr<Domain> greaterThan(const std::vector<double>& values);
  static std::shared_ptr<Domain> lessThan(double value);
  static std::shared_ptr<Domain> lessThan(const std::vector<double>& values);
  // A symmetric positive semidefinite matrix of the given order.
  static std::shared_ptr<Domain> inPSDCone(int order);
  static std::shared_ptr<Domain> inRotatedQCone();
  static std::shared_ptr<Domain> inRotatedQCone(int size);
  static std::shared_ptr<Domain> inQCone();
  static std::shared_ptr<Domain> inQCone(int size);

  Kind kind() const { return kind_; }
  // Number of elements the domain fixes, or -1 when it takes the size of
  // whatever it is applied to.
  int size() const { return size_; }
  // Right-hand side of element i (0 for cones and free domains).
  double rhs(int i) const { return values_.size() == 1 ? values_[0] : values_[i]; }
  // Number of right-hand-side values: 0, 1 (broadcast) or one per element.
  int numValues() const { return static_cast<int>(values_.size()); }

 private:
  Domain(Kind kind, int size, std::vector<double> values);

  Kind kind_;
  int size_;
  std::vector<double> values_;
};

}  // namespace conic
