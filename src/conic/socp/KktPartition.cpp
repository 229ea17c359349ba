/*
 * Orders the nodes of the reduced system for a block factorisation. Nodes are split into connected
 * components once the dense columns are set aside: small components become dense blocks, large
 * ones are merged into one sparse block in minimum-degree order, and the dense columns form a tail
 * with the rows linked to no other kind of node. The constructor runs these steps in sequence and
 * fills maps between node, position, component and coupling row. Positions run through the small
 * blocks, then the sparse block, then the tail.
 */
#include "conic/socp/KktPartition.h"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCore>
#include <algorithm>

namespace conic {

KktPartition::KktPartition(int numColumnNodes, int numRows, const std::vector<bool>& dense,
                           const Links& links, int maxDenseComponent)
    : numColumnNodes_(numColumnNodes),
      numRows_(numRows),
      maxDenseComponent_(maxDenseComponent),
      dense_(dense) {
  const int numNodes = numColumnNodes_ + numRows_;
  std::vector<bool> isolated, touchesDense;
  std::vector<std::vector<int>> components = findComponents(links, isolated, touchesDense);
  std::vector<bool> inTail(numNodes, false), coupled(numNodes, false);
  std::vector<int> tail;
  // Dense columns come first in the tail and isolated rows after them.
  for (int a = 0; a < numColumnNodes_; ++a) {
    if (dense_[a]) tail.push_back(a);
  }
  for (int r = 0; r < numRows_; ++r) {
    if (isolated[rowNode(r)]) tail.push_back(rowNode(r));
  }
  for (int node : tail) inTail[node] = true;
  // A dense node can touch another dense node or an isolated row, but those are in the tail
  // themselves, so they do not count as coupled.
  for (int node = 0; node < numNodes; ++node) coupled[node] = touchesDense[node] && !inTail[node];

  std::vector<bool> large(numNodes, false);
  bool anyLarge = false;
  for (const std::vector<int>& component : components) {
    // This bound must match the one in placeComponents(), or a component could enter the sparse
    // block without having been ranked.
    if (static_cast<int>(component.size()) <= maxDenseComponent_) continue;
    for (int node : component) large[node] = true;
    anyLarge = true;
  }
  if (anyLarge) {
    const std::vector<int> rank = minimumDegreeRanks(links, large);
    for (std::vector<int>& component : components) {
      // Looking at the first node is enough, since a component is marked large as a whole.
      if (!large[component.front()]) continue;
      std::sort(component.begin(), component.end(),
                [&](int a, int b) { return rank[a] < rank[b]; });
    }
  }
  placeComponents(components, coupled);
  tailFirst_ = static_cast<int>(nodeAt_.size());
  tailSize_ = static_cast<int>(tail.size());
  nodeAt_.insert(nodeAt_.end(), tail.begin(), tail.end());
  // Only the small blocks have entries so far; the sparse block and the tail get -1.
  componentOf_.resize(numNodes, -1);

  position_.assign(numNodes, 0);
  for (int p = 0; p < numNodes; ++p) position_[nodeAt_[p]] = p;
  couplingOf_.assign(numNodes, -1);
  // Without a tail there is nothing to couple to, and couplingOf_ stays -1 throughout.
  if (tailSize_ == 0) return;
  for (const Component& c : components_) {
    // Coupled nodes sit at the end of their block: with first 10, size 6 and 2 coupled, positions
    // 14 and 15 are listed.
    for (int p = c.first + c.size - c.coupled; p < c.first + c.size; ++p) {
      couplingPosition_.push_back(p);
    }
  }
  componentCouplingRows_ = static_cast<int>(couplingPosition_.size());
  // The sparse block enters with all its positions, coupled or not, after the rows of the small
  // blocks.
  for (int p = sparseFirst_; p < sparseFirst_ + sparseSize_; ++p) couplingPosition_.push_back(p);
  for (std::size_t k = 0; k < couplingPosition_.size(); ++k) {
    couplingOf_[couplingPosition_[k]] = static_cast<int>(k);
  }
}

// Off-diagonal structure between kept nodes.
std::vector<std::vector<int>> KktPartition::neighbours(const Links& links,
                                                       const std::vector<bool>& keep) const {
  std::vector<std::vector<int>> neighbours(numColumnNodes_ + numRows_);
  for (const auto& [a, b] : links) {
    if (a == b || !keep[a] || !keep[b]) continue;
    neighbours[a].push_back(b);
    neighbours[b].push_back(a);
  }
  for (std::vector<int>& list : neighbours) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return neighbours;
}

// Rank of every kept node in a minimum-degree order of the kept ones.
std::vector<int> KktPartition::minimumDegreeRanks(const Links& links,
                                                  const std::vector<bool>& keep) const {
  const int numNodes = numColumnNodes_ + numRows_;
  const std::vector<std::vector<int>> adjacent = neighbours(links, keep);
  // The ordering works on a compact matrix of the kept nodes, so nodes are renumbered from 0 and
  // mapped back at the end.
  std::vector<int> local(numNodes, -1), nodes;
  for (int node = 0; node < numNodes; ++node) {
    if (!keep[node]) continue;
    local[node] = static_cast<int>(nodes.size());
    nodes.push_back(node);
  }
  std::vector<Eigen::Triplet<double>> pattern;
  for (int node : nodes) {
    // The values only mark the pattern. Both triangles are present because the neighbour lists
    // hold each link in both directions.
    pattern.emplace_back(local[node], local[node], 1.0);
    for (int other : adjacent[node]) pattern.emplace_back(local[other], local[node], 1.0);
  }
  const int size = static_cast<int>(nodes.size());
  Eigen::SparseMatrix<double> symmetric(size, size);
  symmetric.setFromTriplets(pattern.begin(), pattern.end());
  Eigen::PermutationMatrix<Eigen::Dynamic, Eigen::Dynamic, int> amd;
  Eigen::AMDOrdering<int>()(symmetric, amd);
  std::vector<int> rank(numNodes, -1);
  // The k-th index is read as the local number of the node in place k, so this inverts the
  // permutation. Nodes that were not kept stay at -1.
  for (int k = 0; k < size; ++k) rank[nodes[amd.indices()[k]]] = k;
  return rank;
}

// Connected components without the dense nodes, by union-find, each listed
// in ascending node order and named by its smallest node; rows that meet no
// other node are flagged in `isolated`, the nodes a dense node meets in
// `touchesDense`.
std::vector<std::vector<int>> KktPartition::findComponents(const Links& links,
                                                           std::vector<bool>& isolated,
                                                           std::vector<bool>& touchesDense) const {
  const int numNodes = numColumnNodes_ + numRows_;
  std::vector<int> parent(numNodes);
  for (int node = 0; node < numNodes; ++node) parent[node] = node;
  auto find = [&](int node) {
    while (parent[node] != node) {
      // Path halving shortens the chain during the search, which keeps later searches quick.
      parent[node] = parent[parent[node]];
      node = parent[node];
    }
    return node;
  };
  // Flags as bytes while the links are walked: there are millions of them.
  std::vector<char> dense(numNodes, 0), alone(numNodes, 1), touches(numNodes, 0);
  for (int node = 0; node < numColumnNodes_; ++node) dense[node] = dense_[node];
  for (auto [a, b] : links) {
    if (a == b) continue;
    // Links to dense nodes are noted but join nothing; otherwise one dense column would merge all
    // the components it meets.
    if (dense[a] || dense[b]) {
      touches[a] |= dense[b];
      touches[b] |= dense[a];
      continue;
    }
    alone[a] = alone[b] = 0;
    a = find(a);
    b = find(b);
    // The smaller root wins, so each root is the smallest node of its component.
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
  }
  isolated.assign(alone.begin(), alone.end());
  touchesDense.assign(touches.begin(), touches.end());
  std::vector<int> componentOfRoot(numNodes, -1);
  std::vector<std::vector<int>> components;
  for (int node = 0; node < numNodes; ++node) {
    // Only rows can be isolated in this sense. A column node without links still forms a component
    // of its own.
    const bool isolatedRow = !isColumnNode(node) && isolated[node];
    if (isDenseNode(node) || isolatedRow) continue;
    const int root = find(node);
    if (componentOfRoot[root] < 0) {
      componentOfRoot[root] = static_cast<int>(components.size());
      components.emplace_back();
    }
    components[componentOfRoot[root]].push_back(node);
  }
  return components;
}

// Small components become dense blocks with their coupled nodes last, so the
// coupling L^-1 B is confined to those rows; the others share the sparse block.
void KktPartition::placeComponents(const std::vector<std::vector<int>>& components,
                                   const std::vector<bool>& coupled) {
  std::vector<int> large;
  // Taken by value, because the partition below reorders it.
  for (std::vector<int> component : components) {
    const int size = static_cast<int>(component.size());
    if (size > maxDenseComponent_) {
      large.insert(large.end(), component.begin(), component.end());
      continue;
    }
    // The partition is stable: nodes 2, 5, 7, 9 with only 5 coupled become 2, 7, 9, 5, with a
    // coupled count of 1.
    const auto split = std::stable_partition(component.begin(), component.end(),
                                             [&](int node) { return !coupled[node]; });
    const int first = static_cast<int>(nodeAt_.size());
    components_.push_back({first, size, static_cast<int>(component.end() - split)});
    // Grows in step with nodeAt_, so it is indexed by position and not by node.
    componentOf_.insert(componentOf_.end(), size, static_cast<int>(components_.size()) - 1);
    nodeAt_.insert(nodeAt_.end(), component.begin(), component.end());
  }
  // Read only after the loop, when all the small blocks have been placed.
  sparseFirst_ = static_cast<int>(nodeAt_.size());
  sparseSize_ = static_cast<int>(large.size());
  nodeAt_.insert(nodeAt_.end(), large.begin(), large.end());
}

}  // namespace conic
