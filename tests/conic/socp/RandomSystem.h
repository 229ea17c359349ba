#pragma once

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <random>
#include <string>
#include <vector>

#include "conic/socp/ConeProduct.h"
#include "conic/socp/KktPartition.h"

namespace conic {
namespace newton_fixtures {

// A random Newton system with the shapes the KKT solver treats apart: every
// column touches two rows of its group (groups of groupRows rows, so the
// sparse part falls into components no larger than a group and its cones),
// column r also touches row r (full row rank), and the first numDense
// columns touch every row, the last one among them: no other column reaches
// it.
struct System {
  Eigen::SparseMatrix<double> A;
  ConeProduct cones;
};

System randomSystem(unsigned seed, int numRows, int groupRows, int numDense,
                    const std::vector<ConeProduct::Block>& blocks);

// An interior point of the cones: heads well above the tails.
Eigen::VectorXd interiorPoint(const ConeProduct& cones, std::mt19937& rng);

// Uniform entries in [-1, 1].
Eigen::VectorXd randomVector(int size, std::mt19937& rng);

// The Newton system [-H A'; A 0] [dx; dy] = [r1; r2] formed densely and
// solved by full-pivot LU, with H taken column by column from the cones.
void denseNewtonSolve(const System& s, const Eigen::VectorXd& r1, const Eigen::VectorXd& r2,
                      Eigen::VectorXd& dx, Eigen::VectorXd& dy);

struct Layout {
  std::string name;
  int numRows;
  int groupRows;
  int numDense;
  int threshold;
  std::vector<ConeProduct::Block> blocks;
};

// Small groups give many dense components, one group of all rows a
// component too large for a dense block; the dense columns go to the tail
// unless the threshold keeps them in, and a free column among them has no
// scaling of its own. The second-order blocks of small groups touch few rows
// and are folded into the normal matrix; those of the large group stay apart.
std::vector<Layout> layouts();

// A random link pattern of a reduced system, for the partition and the
// blocked factor on their own.
struct LinkGraph {
  int numColumnNodes;
  int numRows;
  std::vector<bool> dense;
  KktPartition::Links links;
  int numNodes() const { return numColumnNodes + numRows; }
};

struct LinkShape {
  std::string name;
  int numColumnNodes;
  int numRows;
  int numDense;  // fewer than numColumnNodes
  int numLinks;
  int maxDenseComponent;
};

// Column nodes linked to random rows, rows to random rows (as the normal
// matrix links them) and a few column nodes to each other (as a
// second-order block does); the dense column nodes, the first ones, link to
// many rows. Pairs come in either order; some repeat or join a node to
// itself.
LinkGraph randomLinkGraph(const LinkShape& shape, unsigned seed);

}  // namespace newton_fixtures
}  // namespace conic
