/*
 * Generates random instances of a quadratic problem over two groups of weights, alpha for the
 * bundle and lambda for the stable sets of sampled subgraphs, and states them in two ways. random
 * draws the data, form writes the problem as a conic standard form, and objective and trialPoint
 * evaluate given weights directly from the same data. They agree only because they all walk the
 * subgraphs, their stable sets and their vertex pairs in the order in which random stored them.
 */
#include "support/MasterProblem.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace fixtures {

namespace {

using Adjacency = std::vector<std::vector<bool>>;

// Makes one draw per pair u < v in a fixed order, so the generator's state decides the graph.
// Vertices are numbered from 0 here, and edges counts each pair once.
Adjacency randomGraph(int n, double p, std::mt19937& rng, int& edges) {
  std::bernoulli_distribution edge(p);
  Adjacency adj(n, std::vector<bool>(n, false));
  edges = 0;
  for (int u = 0; u < n; ++u) {
    for (int v = u + 1; v < n; ++v) {
      if (edge(rng)) {
        adj[u][v] = adj[v][u] = true;
        ++edges;
      }
    }
  }
  return adj;
}

// Multiplier pairs (a, c), a <= c, of a subgraph: all diagonal pairs and the
// non-adjacent off-diagonal ones, in row-major upper-triangle order.
std::vector<std::pair<int, int>> multiplierPairs(const std::vector<int>& vertices,
                                                 const Adjacency& adj) {
  std::vector<std::pair<int, int>> pairs;
  for (std::size_t a = 0; a < vertices.size(); ++a) {
    for (std::size_t c = a; c < vertices.size(); ++c) {
      // For the path 0-1-2 this gives (0,0), (0,2), (1,1), (2,2): the adjacent pairs (0,1) and
      // (1,2) are left out.
      if (a == c || !adj[vertices[a]][vertices[c]]) pairs.emplace_back(a, c);
    }
  }
  return pairs;
}

// Coefficient vectors of all stable sets (the empty one included): 1 at a
// member's diagonal pair, 2 at a pair of members.
std::vector<std::vector<int>> stableSetCoefficients(const std::vector<int>& vertices,
                                                    const Adjacency& adj,
                                                    const std::vector<std::pair<int, int>>& pairs) {
  const int k = static_cast<int>(vertices.size());
  std::vector<std::vector<int>> sets;
  // Runs through all 2^k subsets, bit a standing for local vertex a, so k must stay small and
  // below the width of unsigned. Mask 0 is the empty set and yields an all-zero vector.
  for (unsigned mask = 0; mask < (1u << k); ++mask) {
    bool stable = true;
    for (int a = 0; a < k && stable; ++a) {
      for (int c = a + 1; c < k && stable; ++c) {
        const bool both = (mask >> a & 1u) && (mask >> c & 1u);
        stable = !(both && adj[vertices[a]][vertices[c]]);
      }
    }
    if (!stable) continue;
    std::vector<int> coefficients;
    for (const auto& [a, c] : pairs) {
      const bool both = (mask >> a & 1u) && (mask >> c & 1u);
      // On the path 0-1-2, mask 5 is the set {0, 2} and gives 1, 2, 0, 1 over the pairs (0,0),
      // (0,2), (1,1), (2,2).
      coefficients.push_back(both ? (a == c ? 1 : 2) : 0);
    }
    sets.push_back(coefficients);
  }
  return sets;
}

// Gram matrix of random unit vectors in the positive orthant: PSD, unit
// diagonal, entries in [0, 1].
std::vector<std::vector<double>> randomGram(int n, std::mt19937& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<std::vector<double>> v(n, std::vector<double>(3));
  for (auto& row : v) {
    // The small shift keeps all components positive, so the norm below is never zero.
    for (double& e : row) e = unit(rng) + 1e-3;
    const double norm = std::sqrt(std::inner_product(row.begin(), row.end(), row.begin(), 0.0));
    for (double& e : row) e /= norm;
  }
  std::vector<std::vector<double>> gram(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      gram[i][j] = std::inner_product(v[i].begin(), v[i].end(), v[j].begin(), 0.0);
    }
  }
  return gram;
}

}  // namespace

MasterProblem MasterProblem::random(int n, double edgeProbability,
                                    const std::vector<SubgraphCount>& counts, int bundleSize,
                                    unsigned seed) {
  // One generator serves all draws, so adding, removing or reordering a draw changes everything
  // drawn after it for the same seed.
  std::mt19937 rng(seed);
  int edges = 0;
  const Adjacency adj = randomGraph(n, edgeProbability, rng, edges);
  MasterProblem mp;
  std::vector<std::vector<std::pair<int, int>>> pairsOf;  // global vertex pairs
  std::vector<int> perm(n);
  std::iota(perm.begin(), perm.end(), 0);
  for (const SubgraphCount& entry : counts) {
    // Sizes of n or more are skipped, so the instance may hold fewer subgraphs than counts asks
    // for.
    for (int r = 0; r < entry.count && entry.size < n; ++r) {
      // perm carries on from its last order without being reset; its first entry.size elements are
      // a random choice of distinct vertices.
      std::shuffle(perm.begin(), perm.end(), rng);
      const std::vector<int> vertices(perm.begin(), perm.begin() + entry.size);
      const auto pairs = multiplierPairs(vertices, adj);
      mp.D_.push_back(stableSetCoefficients(vertices, adj, pairs));
      mp.t_.push_back(static_cast<int>(mp.D_.back().size()));
      mp.b_.push_back(static_cast<int>(pairs.size()));
      std::vector<std::pair<int, int>> global;
      // multiplierPairs returns positions within the subgraph; the Gram matrices below are indexed
      // by vertices of the whole graph.
      for (const auto& [a, c] : pairs) global.emplace_back(vertices[a], vertices[c]);
      pairsOf.push_back(global);
    }
  }
  mp.sumB_ = std::accumulate(mp.b_.begin(), mp.b_.end(), 0);
  mp.sumT_ = std::accumulate(mp.t_.begin(), mp.t_.end(), 0);
  std::uniform_real_distribution<double> error(0.0, 1.0), small(-0.05, 0.05);
  for (int j = 0; j < bundleSize; ++j) {
    const auto gram = randomGram(n, rng);
    std::vector<double> g;
    for (const auto& pairs : pairsOf) {
      // Diagonal pairs count once and off-diagonal pairs twice, as in the stable-set coefficients,
      // but with a negative sign. The two cancel in the combination when weighted stable sets
      // reproduce the Gram entries.
      for (const auto& [u, v] : pairs) g.push_back(u == v ? -gram[u][u] : -2.0 * gram[u][v]);
    }
    mp.G_.push_back(g);
    // The first bundle element gets the value 0 and uses no draw; the others lie in [0, 1).
    mp.V_.push_back(j == 0 ? 0.0 : error(rng));
  }
  for (int i = 0; i < mp.sumB_; ++i) mp.centre_.push_back(small(rng));
  // Edges divided by the n(n - 1) / 2 possible pairs, so n must be at least 2.
  const double density = 2.0 * edges / static_cast<double>(n * (n - 1));
  const double u = 7.92 * (mp.sumB_ + 265) * (3.96 + std::exp(-10.0 * n)) *
                   (0.04 + std::exp(-8.25 * density)) / (static_cast<double>(n) * n);
  mp.step_ = 1.0 / u;
  return mp;
}

conic::StandardForm MasterProblem::form() const {
  const int m = bundleSize();
  const int p = numSubgraphs();
  conic::StandardForm f;
  f.sense = conic::Sense::Minimize;
  // Row 0 makes the alphas sum to 1, rows 1..p do so for the lambdas of each subgraph, the next p
  // fix a cone variable at 0.5, and sumB_ link rows follow. With p = 1 and four pairs that is 4 +
  // 2 + 1 = 7 rows.
  f.numRows = sumB_ + 2 * p + 1;
  f.cones.push_back({conic::ConeKind::NonNegative, m + sumT_});
  for (int K = 0; K < p; ++K) f.cones.push_back({conic::ConeKind::RotatedQuadratic, b_[K] + 2});
  f.c.assign(f.numLinear(), 0.0);
  f.b.assign(f.numRows, 0.0);
  std::fill(f.b.begin(), f.b.begin() + p + 1, 1.0);
  std::fill(f.b.begin() + p + 1, f.b.begin() + 2 * p + 1, 0.5);
  const int linkRow = 2 * p + 1;
  for (int j = 0; j < m; ++j) {
    f.A.push_back({0, j, 1.0});
    for (int i = 0; i < sumB_; ++i) f.A.push_back({linkRow + i, j, G_[j][i]});
    f.c[j] = V_[j];
  }
  // Columns are laid out as m alphas, then all lambdas, then a block of b_[K] + 2 for each
  // subgraph. These counters must advance in step with the cones pushed above.
  int lambdaCol = m;
  int blockCol = m + sumT_;
  int offset = 0;
  for (int K = 0; K < p; ++K) {
    for (const std::vector<int>& d : D_[K]) {
      f.A.push_back({1 + K, lambdaCol, 1.0});
      double dot = 0.0;
      for (int e = 0; e < b_[K]; ++e) {
        f.A.push_back({linkRow + offset + e, lambdaCol, static_cast<double>(d[e])});
        dot += d[e] * centre_[offset + e];
      }
      // A lambda costs minus the inner product of the centre with its stable-set vector, matching
      // the subtracted term in objective.
      f.c[lambdaCol++] = -dot;
    }
    f.A.push_back({p + 1 + K, blockCol, 1.0});
    // With the first cone variable fixed at 0.5, the usual rotated cone 2 * x0 * x1 >= |w|^2
    // becomes x1 >= |w|^2, so this cost yields the quadratic term of objective.
    f.c[blockCol + 1] = 0.5 * step_;
    // The link rows have right-hand side 0, so the -1 makes the remaining cone variables equal to
    // the combination of bundle and stable-set vectors.
    for (int e = 0; e < b_[K]; ++e) f.A.push_back({linkRow + offset + e, blockCol + 2 + e, -1.0});
    blockCol += b_[K] + 2;
    offset += b_[K];
  }
  return f;
}

// Bundle rows span all sumB_ entries, while a stable-set vector touches just its own subgraph's
// slice, which starts at offset. s counts through the lambdas of all subgraphs without restarting,
// like the lambda columns in form.
std::vector<double> MasterProblem::combination(const std::vector<double>& alpha,
                                               const std::vector<double>& lambda) const {
  std::vector<double> u(sumB_, 0.0);
  for (int j = 0; j < bundleSize(); ++j) {
    for (int i = 0; i < sumB_; ++i) u[i] += alpha[j] * G_[j][i];
  }
  int s = 0;
  int offset = 0;
  for (int K = 0; K < numSubgraphs(); ++K) {
    for (const std::vector<int>& d : D_[K]) {
      for (int e = 0; e < b_[K]; ++e) u[offset + e] += lambda[s] * d[e];
      ++s;
    }
    offset += b_[K];
  }
  return u;
}

double MasterProblem::objective(const std::vector<double>& alpha,
                                const std::vector<double>& lambda) const {
  const std::vector<double> u = combination(alpha, lambda);
  // Zero alphas leave the stable-set part alone, which is what the centre is multiplied with; the
  // squared term uses the full combination.
  const std::vector<double> dLambda = combination(std::vector<double>(bundleSize(), 0.0), lambda);
  double value = std::inner_product(V_.begin(), V_.end(), alpha.begin(), 0.0);
  value -= std::inner_product(centre_.begin(), centre_.end(), dLambda.begin(), 0.0);
  value += 0.5 * step_ * std::inner_product(u.begin(), u.end(), u.begin(), 0.0);
  return value;
}

std::vector<double> MasterProblem::trialPoint(const std::vector<double>& alpha,
                                              const std::vector<double>& lambda) const {
  std::vector<double> point = combination(alpha, lambda);
  // Steps from the centre against the combination: a centre entry of 0.02, a combination entry of
  // 1 and a step of 0.1 give -0.08.
  for (int i = 0; i < sumB_; ++i) point[i] = centre_[i] - step_ * point[i];
  return point;
}

}  // namespace fixtures
