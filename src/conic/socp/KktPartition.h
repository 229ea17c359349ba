#pragma once

#include <utility>
#include <vector>

namespace conic {

// The order in which the factor takes the unknowns of the reduced Newton
// system, and the blocks it falls into. Nodes are the unknowns: the column
// nodes (columns kept apart, with negative pivots) first, then one node per
// row (positive pivots). Some column nodes are dense.
//
// The dense column nodes and the rows that only they touch form the tail.
// Without the tail the matrix falls apart into connected components; those
// of up to maxDenseComponent nodes become dense blocks, with the nodes that
// meet the tail last, and the others share one sparse block in a
// minimum-degree order. Positions: the dense blocks, then the sparse block,
// then the tail.
class KktPartition {
 public:
  using Links = std::vector<std::pair<int, int>>;
  // A dense diagonal block: positions [first, first + size), the last
  // `coupled` of them meeting the tail.
  struct Component {
    int first;
    int size;
    int coupled;
  };

  // dense: one flag per column node. links: the off-diagonal pattern as node
  // pairs, in either order; repeats and pairs of a node with itself are
  // ignored.
  KktPartition(int numColumnNodes, int numRows, const std::vector<bool>& dense, const Links& links,
               int maxDenseComponent);

  int numNodes() const { return static_cast<int>(nodeAt_.size()); }
  int numColumnNodes() const { return numColumnNodes_; }
  int rowNode(int row) const { return numColumnNodes_ + row; }
  bool isColumnNode(int node) const { return node < numColumnNodes_; }

  int position(int node) const { return position_[node]; }
  int nodeAt(int position) const { return nodeAt_[position]; }
  const std::vector<Component>& components() const { return components_; }
  // Component of a position, -1 outside the dense blocks.
  int componentOf(int position) const { return componentOf_[position]; }
  int sparseFirst() const { return sparseFirst_; }
  int sparseSize() const { return sparseSize_; }
  int tailFirst() const { return tailFirst_; }
  int tailSize() const { return tailSize_; }

  // Rows of the coupling between the blocks and the tail: the coupled
  // positions of the components, then every position of the sparse block;
  // none without a tail.
  const std::vector<int>& couplingPositions() const { return couplingPosition_; }
  int numComponentCouplingRows() const { return componentCouplingRows_; }
  // Coupling row of a position, -1 if none.
  int couplingOf(int position) const { return couplingOf_[position]; }

 private:
  bool isDenseNode(int node) const { return node < numColumnNodes_ && dense_[node]; }
  std::vector<std::vector<int>> neighbours(const Links& links, const std::vector<bool>& keep) const;
  std::vector<int> minimumDegreeRanks(const Links& links, const std::vector<bool>& keep) const;
  std::vector<std::vector<int>> findComponents(const Links& links, std::vector<bool>& isolated,
                                               std::vector<bool>& touchesDense) const;
  void placeComponents(const std::vector<std::vector<int>>& components,
                       const std::vector<bool>& coupled);

  int numColumnNodes_;
  int numRows_;
  int maxDenseComponent_;
  std::vector<bool> dense_;

  std::vector<int> position_;  // node -> position
  std::vector<int> nodeAt_;    // position -> node
  std::vector<Component> components_;
  std::vector<int> componentOf_;
  int sparseFirst_ = 0;
  int sparseSize_ = 0;
  int tailFirst_ = 0;
  int tailSize_ = 0;
  std::vector<int> couplingPosition_;
  std::vector<int> couplingOf_;
  int componentCouplingRows_ = 0;
};

}  // namespace conic
