// An exact stability number by a plain bitset branch and bound, written apart
// from the solver (its own reader, no solver library) so that the exactness
// sweep compares the solver against an answer that shares none of its code.
//
//   exact-alpha [--complement] FILE [VERTEX...]
//
// FILE is rudy ("n m", then m records "u v w") or DIMACS ("p" and "e" lines,
// told apart by a first token "c" or "p"); --complement takes the complement
// graph (a DIMACS clique instance becomes a stable set instance). Loops and
// repeated edges are dropped. Prints
//
//   alpha A set_size S set_stable 0|1
//
// where the set is the list of 1-based VERTEX numbers given (a result to
// check: S counts distinct vertices, set_stable is 1 when every number lies
// in 1..n, none repeats and no two are adjacent). Exit status 2 on a file it
// cannot read.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bits = std::vector<std::uint64_t>;

struct Graph {
  int n = 0;
  std::vector<Bits> adjacent;  // adjacent[v] bit u: uv is an edge, no loops
};

bool testBit(const Bits& bits, int i) { return (bits[i >> 6] >> (i & 63)) & 1U; }
void setBit(Bits& bits, int i) { bits[i >> 6] |= std::uint64_t{1} << (i & 63); }

Graph emptyGraph(int n) {
  Graph graph;
  graph.n = n;
  graph.adjacent.assign(n, Bits((n + 63) / 64, 0));
  return graph;
}

void addEdge(Graph& graph, long u, long v, const std::string& file) {
  if (u < 1 || v < 1 || u > graph.n || v > graph.n) {
    std::cerr << "exact-alpha: " << file << ": endpoint out of range\n";
    std::exit(2);
  }
  if (u == v) return;
  setBit(graph.adjacent[u - 1], static_cast<int>(v - 1));
  setBit(graph.adjacent[v - 1], static_cast<int>(u - 1));
}

Graph readGraph(const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    std::cerr << "exact-alpha: cannot open " << file << "\n";
    std::exit(2);
  }
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  std::istringstream tokens(text);
  std::string first;
  tokens >> first;
  Graph graph;
  if (first == "c" || first == "p") {
    std::istringstream lines(text);
    std::string line;
    bool sized = false;
    while (std::getline(lines, line)) {
      std::istringstream words(line);
      std::string kind;
      if (!(words >> kind)) continue;
      if (kind == "p") {
        std::string format;
        long n = 0, m = 0;
        words >> format >> n >> m;
        graph = emptyGraph(static_cast<int>(n));
        sized = true;
      } else if (kind == "e" && sized) {
        long u = 0, v = 0;
        words >> u >> v;
        addEdge(graph, u, v, file);
      }
    }
    if (!sized) {
      std::cerr << "exact-alpha: " << file << ": no p line\n";
      std::exit(2);
    }
    return graph;
  }
  // rudy; the endpoints may be written with a base prefix (0x.., 0..).
  std::istringstream records(text);
  long n = 0, m = 0;
  if (!(records >> n >> m) || n < 0 || m < 0) {
    std::cerr << "exact-alpha: " << file << ": bad header\n";
    std::exit(2);
  }
  graph = emptyGraph(static_cast<int>(n));
  for (long e = 0; e < m; ++e) {
    std::string u, v, w;
    if (!(records >> u >> v >> w)) {
      std::cerr << "exact-alpha: " << file << ": too few edges\n";
      std::exit(2);
    }
    addEdge(graph, std::stol(u, nullptr, 0), std::stol(v, nullptr, 0), file);
  }
  return graph;
}

Graph complementOf(const Graph& graph) {
  Graph result = emptyGraph(graph.n);
  for (int u = 0; u < graph.n; ++u)
    for (int v = 0; v < graph.n; ++v)
      if (u != v && !testBit(graph.adjacent[u], v)) setBit(result.adjacent[u], v);
  return result;
}

// Maximum clique of the complement = maximum stable set of the graph, by the
// classic colouring bound: the candidates are coloured greedily with classes
// that are stable in the complement (cliques of the graph); a branch whose
// colour count cannot lift the clique above the best is cut.
class CliqueSearch {
 public:
  explicit CliqueSearch(const Graph& stableGraph) : n_(stableGraph.n), words_((n_ + 63) / 64) {
    Graph complement = complementOf(stableGraph);
    // Vertices renumbered by decreasing degree in the complement, so the
    // colouring finds few classes early.
    std::vector<int> order(n_);
    for (int v = 0; v < n_; ++v) order[v] = v;
    auto degree = [&](int v) {
      int d = 0;
      for (std::uint64_t word : complement.adjacent[v]) d += __builtin_popcountll(word);
      return d;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return degree(a) > degree(b); });
    adjacent_.assign(n_, Bits(words_, 0));
    for (int a = 0; a < n_; ++a)
      for (int b = 0; b < n_; ++b)
        if (testBit(complement.adjacent[order[a]], order[b])) setBit(adjacent_[a], b);
  }

  int solve() {
    Bits all(words_, 0);
    for (int v = 0; v < n_; ++v) setBit(all, v);
    best_ = 0;
    expand(all, 0);
    return best_;
  }

 private:
  void expand(Bits candidates, int size) {
    std::vector<int> vertices;
    std::vector<int> colours;
    colour(candidates, vertices, colours);
    for (int i = static_cast<int>(vertices.size()) - 1; i >= 0; --i) {
      if (size + colours[i] <= best_) return;
      int v = vertices[i];
      Bits next(words_);
      bool empty = true;
      for (int w = 0; w < words_; ++w) {
        next[w] = candidates[w] & adjacent_[v][w];
        empty = empty && next[w] == 0;
      }
      if (empty) {
        best_ = std::max(best_, size + 1);
      } else {
        expand(next, size + 1);
      }
      candidates[v >> 6] &= ~(std::uint64_t{1} << (v & 63));
    }
  }

  // Greedy sequential colouring in vertex order; vertices listed by class,
  // colours[i] the class number (from 1) of vertices[i].
  void colour(const Bits& candidates, std::vector<int>& vertices, std::vector<int>& colours) {
    Bits left = candidates;
    int klass = 0;
    while (std::any_of(left.begin(), left.end(), [](std::uint64_t w) { return w != 0; })) {
      ++klass;
      Bits open = left;
      for (int w = 0; w < words_; ++w) {
        while (open[w] != 0) {
          int v = w * 64 + __builtin_ctzll(open[w]);
          vertices.push_back(v);
          colours.push_back(klass);
          left[w] &= ~(std::uint64_t{1} << (v & 63));
          for (int x = 0; x < words_; ++x) open[x] &= ~adjacent_[v][x];
          open[w] &= ~(std::uint64_t{1} << (v & 63));
        }
      }
    }
  }

  int n_;
  int words_;
  std::vector<Bits> adjacent_;
  int best_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  bool complement = false;
  int at = 1;
  if (at < argc && std::string(argv[at]) == "--complement") {
    complement = true;
    ++at;
  }
  if (at >= argc) {
    std::cerr << "usage: exact-alpha [--complement] FILE [VERTEX...]\n";
    return 2;
  }
  Graph graph = readGraph(argv[at++]);
  if (complement) graph = complementOf(graph);

  std::vector<long> set;
  for (; at < argc; ++at) set.push_back(std::stol(argv[at]));
  bool stable = true;
  std::vector<bool> seen(graph.n, false);
  for (std::size_t i = 0; i < set.size() && stable; ++i) {
    long v = set[i];
    if (v < 1 || v > graph.n || seen[v - 1]) {
      stable = false;
      break;
    }
    seen[v - 1] = true;
    for (std::size_t j = 0; j < i; ++j)
      if (testBit(graph.adjacent[v - 1], static_cast<int>(set[j] - 1))) stable = false;
  }

  int alpha = graph.n == 0 ? 0 : CliqueSearch(graph).solve();
  std::cout << "alpha " << alpha << " set_size " << set.size() << " set_stable " << (stable ? 1 : 0)
            << "\n";
  return 0;
}
