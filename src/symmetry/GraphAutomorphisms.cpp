#include "symmetry/GraphAutomorphisms.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <string>

#include "graph/Adjacency.h"

extern "C" {
#include <nauty/nausparse.h>
}

namespace {

using Clock = std::chrono::steady_clock;

// What nauty's callbacks collect. They are plain C functions without a user
// pointer, so the collection of the call in progress is reached through a
// thread-local pointer.
struct Collection {
  std::vector<std::vector<int>> generators;
  std::vector<int> indices;
  Clock::time_point deadline;
  bool timed = false;
  bool stopped = false;
  bool outOfMemory = false;
};

thread_local Collection* current = nullptr;

void stopSearch(Collection& collection) {
  collection.stopped = true;
  nauty_kill_request = 1;
}

void onAutomorphism(int, int* perm, int*, int, int, int n) {
  Collection& collection = *current;
  try {
    collection.generators.emplace_back(perm, perm + n);
  } catch (const std::bad_alloc&) {
    collection.outOfMemory = true;
    stopSearch(collection);
  }
}

void onLevel(int*, int*, int, int*, statsblk*, int, int index, int, int, int, int) {
  Collection& collection = *current;
  try {
    collection.indices.push_back(index);
  } catch (const std::bad_alloc&) {
    collection.outOfMemory = true;
    stopSearch(collection);
  }
}

void onNode(graph*, int*, int*, int, int, int, int, int, int) {
  Collection& collection = *current;
  if (collection.timed && !collection.stopped && Clock::now() > collection.deadline) {
    stopSearch(collection);
  }
}

// Throws WrongAutomorphism unless perm is a permutation of 1..n that maps
// every edge of `adjacency` onto an edge.
void checkAgainst(const AdjacencyLists& adjacency, const std::vector<int>& perm) {
  const int numVertices = adjacency.vertexCount();
  if (static_cast<int>(perm.size()) != numVertices) {
    throw WrongAutomorphism("a generator of " + std::to_string(perm.size()) +
                            " points for a graph of " + std::to_string(numVertices) + " vertices");
  }
  std::vector<char> hit(numVertices, 0);
  for (int image : perm) {
    if (image < 1 || image > numVertices || hit[image - 1]) {
      throw WrongAutomorphism("a generator that is no permutation of the vertices");
    }
    hit[image - 1] = 1;
  }
  // A bijection of the vertices that maps every edge onto an edge maps the
  // edge set onto itself, so checking one direction is enough.
  for (int u = 0; u < numVertices; ++u) {
    for (const int* v = adjacency.begin(u); v != adjacency.end(u); ++v) {
      const int image = perm[*v] - 1;
      if (!std::binary_search(adjacency.begin(perm[u] - 1), adjacency.end(perm[u] - 1), image)) {
        throw WrongAutomorphism("a generator maps the edge {" + std::to_string(u + 1) + ", " +
                                std::to_string(*v + 1) + "} onto a non-edge");
      }
    }
  }
}

int findRoot(std::vector<int>& parent, int v) {
  while (parent[v] != v) {
    parent[v] = parent[parent[v]];
    v = parent[v];
  }
  return v;
}

}  // namespace

std::string multiplyDecimal(const std::string& decimal, long long factor) {
  if (factor < 0) throw std::invalid_argument("multiplyDecimal: negative factor");
  std::string out(decimal);
  long long carry = 0;
  for (auto digit = out.rbegin(); digit != out.rend(); ++digit) {
    const long long value = static_cast<long long>(*digit - '0') * factor + carry;
    *digit = static_cast<char>('0' + value % 10);
    carry = value / 10;
  }
  while (carry > 0) {
    out.insert(out.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
  const auto first = out.find_first_not_of('0');
  return first == std::string::npos ? "0" : out.substr(first);
}

void checkAutomorphism(int numVertices, const std::vector<Edge>& edges,
                       const std::vector<int>& perm) {
  checkAgainst(adjacencyLists(numVertices, edges), perm);
}

GraphAutomorphisms automorphismsOf(int numVertices, const std::vector<Edge>& edges,
                                   const AutomorphismBudget& budget) {
  GraphAutomorphisms result;
  if (numVertices < 0) throw std::invalid_argument("automorphismsOf: negative vertex count");
  if (numVertices > budget.maxVertices || static_cast<long long>(edges.size()) > budget.maxEdges) {
    return result;
  }
  AdjacencyLists adjacency = adjacencyLists(numVertices, edges);
  if (numVertices == 0) {
    result.computed = true;
    result.order = "1";
    return result;
  }

  // nauty's sparse form: the lists' offsets as its starts, their lengths as
  // its degrees, the lists themselves as its targets (read, never changed).
  std::vector<size_t> starts(adjacency.offsets.begin(), adjacency.offsets.end() - 1);
  std::vector<int> degrees(numVertices);
  for (int v = 0; v < numVertices; ++v) {
    degrees[v] = adjacency.offsets[v + 1] - adjacency.offsets[v];
  }
  std::vector<int>& targets = adjacency.neighbours;
  // nauty reads the graph and never frees these arrays: they stay ours.
  SG_DECL(sg);
  sg.nv = numVertices;
  sg.nde = targets.size();
  sg.v = starts.data();
  sg.vlen = starts.size();
  sg.d = degrees.data();
  sg.dlen = degrees.size();
  int noTargets = 0;
  sg.e = targets.empty() ? &noTargets : targets.data();
  sg.elen = targets.size();

  std::vector<int> lab(numVertices), ptn(numVertices), orbits(numVertices);
  DEFAULTOPTIONS_SPARSEGRAPH(options);
  options.userautomproc = onAutomorphism;
  options.userlevelproc = onLevel;
  options.usernodeproc = onNode;
  statsblk stats{};

  Collection collection;
  collection.timed = budget.maxSeconds > 0;
  collection.deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double>(collection.timed ? budget.maxSeconds : 0));
  Collection* const outer = current;
  current = &collection;
  nauty_kill_request = 0;
  sparsenauty(&sg, lab.data(), ptn.data(), orbits.data(), &options, &stats, nullptr);
  nauty_kill_request = 0;
  current = outer;
  // nauty keeps its work space between calls; a call at start-up has no
  // next one to hand it to.
  nausparse_freedyn();
  nauty_freedyn();
  nautil_freedyn();
  if (collection.outOfMemory) throw std::bad_alloc();
  if (collection.stopped || stats.errstatus != 0) return result;

  // The group is the one the checked generators generate: each is checked
  // against the graph, and the orbits come from them, not from nauty.
  for (auto& generator : collection.generators) {
    for (int& image : generator) ++image;
    checkAgainst(adjacency, generator);
  }
  std::vector<int> parent(numVertices);
  std::iota(parent.begin(), parent.end(), 0);
  for (const auto& generator : collection.generators) {
    for (int v = 0; v < numVertices; ++v) {
      const int a = findRoot(parent, v);
      const int b = findRoot(parent, generator[v] - 1);
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
  }
  result.orbitOf.resize(numVertices);
  for (int v = 0; v < numVertices; ++v) {
    result.orbitOf[v] = findRoot(parent, v) + 1;
    if (result.orbitOf[v] == v + 1) ++result.numOrbits;
  }
  if (result.numOrbits != stats.numorbits) {
    throw WrongAutomorphism("the generators give " + std::to_string(result.numOrbits) +
                            " vertex orbits, nauty counted " + std::to_string(stats.numorbits));
  }

  // The order is the product of the indices of the stabiliser chain; it has
  // to agree with nauty's own floating-point figure.
  std::string order = "1";
  double log10Order = 0.0;
  for (int index : collection.indices) {
    order = multiplyDecimal(order, index);
    log10Order += std::log10(static_cast<double>(index));
  }
  const double nautyLog10 = std::log10(stats.grpsize1) + stats.grpsize2;
  if (std::abs(nautyLog10 - log10Order) > 1e-6 * std::max(1.0, nautyLog10)) {
    throw WrongAutomorphism("the group order from the stabiliser chain, 10^" +
                            std::to_string(log10Order) + ", differs from nauty's, 10^" +
                            std::to_string(nautyLog10));
  }
  result.generators = std::move(collection.generators);
  result.order = std::move(order);
  result.log10Order = log10Order;
  result.computed = true;
  return result;
}

std::string symmetrySummary(const GraphAutomorphisms& group, double seconds) {
  char time[32];
  std::snprintf(time, sizeof(time), "(%.2f s)", seconds);
  if (!group.computed) {
    return std::string("symmetry: not computed, over the budget ") + time;
  }
  return "symmetry: group order " + group.order + ", " + std::to_string(group.numOrbits) +
         (group.numOrbits == 1 ? " vertex orbit " : " vertex orbits ") + time;
}

GraphAutomorphisms automorphismsOf(const Graph& graph, const AutomorphismBudget& budget) {
  return automorphismsOf(graph.numVertices, graph.edges, budget);
}
