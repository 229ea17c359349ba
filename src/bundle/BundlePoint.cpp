#include "bundle/BundlePoint.h"

#include <utility>

BundlePoint::BundlePoint(std::vector<double> point, double value, std::vector<double> subgradient,
                         std::vector<double> primal)
    : point(std::move(point)),
      value(value),
      subgradient(std::move(subgradient)),
      primal(std::move(primal)) {}

BundlePoint::~BundlePoint() = default;
