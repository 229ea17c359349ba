#pragma once

#include <vector>

// One evaluated point of the bundle method: the multipliers, the value of the
// semidefinite part h there, its subgradient, and the packed primal matrix.
class BundlePoint {
 public:
  BundlePoint(std::vector<double> point, double value, std::vector<double> subgradient,
              std::vector<double> primal);
  virtual ~BundlePoint();

  std::vector<double> point;
  double value;
  std::vector<double> subgradient;
  std::vector<double> primal;
};
