#include "graph/LpReduction.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>
#include <vector>

#include "graph/Adjacency.h"

namespace {

constexpr int kNone = -1;
constexpr int kFar = std::numeric_limits<int>::max();

// What one cover decides: the vertices with x_v = 1 and with x_v = 0.
struct Decision {
  std::vector<int> taken;
  std::vector<int> deleted;
};

// The double cover of the alive part of a graph, with a maximum matching:
// mateLeft[a] = b when a_L is matched to b_R, mateRight[b] = a. Indices are
// 0-based vertices.
class DoubleCover {
 public:
  explicit DoubleCover(const Graph& graph)
      : lists_(adjacencyLists(graph)),
        alive_(graph.numVertices, 1),
        mateLeft_(graph.numVertices, kNone),
        mateRight_(graph.numVertices, kNone) {}

  int size() const { return lists_.vertexCount(); }
  bool alive(int v) const { return alive_[v] != 0; }

  // Removes the decided vertices and their matched pairs; the rest of the
  // matching stays as the start of the next one.
  void remove(const std::vector<int>& vertices) {
    for (int v : vertices) {
      alive_[v] = 0;
      if (mateLeft_[v] != kNone) mateRight_[mateLeft_[v]] = kNone;
      if (mateRight_[v] != kNone) mateLeft_[mateRight_[v]] = kNone;
      mateLeft_[v] = kNone;
      mateRight_[v] = kNone;
    }
  }

  // Hopcroft-Karp: shortest augmenting paths in phases, from the current
  // matching. Returns its size.
  int maximumMatching() {
    while (layer()) {
      next_.assign(lists_.offsets.begin(), lists_.offsets.end() - 1);
      for (int a = 0; a < size(); ++a) {
        if (alive(a) && mateLeft_[a] == kNone) augmentFrom(a);
      }
    }
    int matched = 0;
    for (int a = 0; a < size(); ++a) matched += mateLeft_[a] != kNone ? 1 : 0;
    return matched;
  }

  // Koenig's cover C = (L \ Z) + (R & Z), Z reached from the unmatched left
  // copies by alternating paths: v is taken when v_L is in Z and v_R is not,
  // deleted when v_R is in Z and v_L is not.
  Decision koenigDecision(int matched) const {
    std::vector<char> reachedLeft(size(), 0);
    std::vector<char> reachedRight(size(), 0);
    std::vector<int> queue;
    for (int a = 0; a < size(); ++a) {
      if (alive(a) && mateLeft_[a] == kNone) {
        reachedLeft[a] = 1;
        queue.push_back(a);
      }
    }
    for (std::size_t i = 0; i < queue.size(); ++i) {
      for (const int* b = lists_.begin(queue[i]); b != lists_.end(queue[i]); ++b) {
        if (!alive(*b) || reachedRight[*b]) continue;
        reachedRight[*b] = 1;
        const int c = mateRight_[*b];
        if (c == kNone) throw std::logic_error("LP reduction: the matching is not maximum");
        if (!reachedLeft[c]) {
          reachedLeft[c] = 1;
          queue.push_back(c);
        }
      }
    }
    Decision decision;
    int coverSize = 0;
    for (int v = 0; v < size(); ++v) {
      if (!alive(v)) continue;
      coverSize += (reachedLeft[v] ? 0 : 1) + (reachedRight[v] ? 1 : 0);
      if (reachedLeft[v] && !reachedRight[v]) decision.taken.push_back(v);
      if (!reachedLeft[v] && reachedRight[v]) decision.deleted.push_back(v);
    }
    if (coverSize != matched) throw std::logic_error("LP reduction: Koenig's cover is no minimum");
    return decision;
  }

  // With a perfect matching, the matched pair of a_L is named a, and X_a says
  // that a_L (not its partner) is in the cover. A cover with one end of each
  // pair is a vertex cover exactly when X_c implies X_a for every edge ab
  // with b not a's partner and c = the partner of b_R: a closed set T of the
  // digraph with arcs c -> a. Each prefix of the strongly connected
  // components of one weakly connected part, in Tarjan's order (an SCC after
  // all it reaches), is closed; the prefix of each part is chosen greedily,
  // the parts taken in the order in which they meet through the vertices, to
  // decide the most vertices (v is taken when X_v is false and X_c true for
  // c = the partner of v_R, deleted when the other way round).
  Decision crownDecision() const {
    for (int v = 0; v < size(); ++v) {
      if (alive(v) && mateLeft_[v] == kNone) {
        throw std::logic_error("LP reduction: the crown cover needs a perfect matching");
      }
    }
    const Arcs arcs = residualArcs();
    std::vector<int> part;
    std::vector<int> position;
    std::vector<int> partCount;
    componentsInOrder(arcs, part, position, partCount);
    const std::vector<int> prefix = choosePrefixes(part, position, partCount);
    std::vector<char> inCover(size(), 0);
    for (int v = 0; v < size(); ++v) {
      if (alive(v)) inCover[v] = position[v] < prefix[part[v]] ? 1 : 0;
    }
    checkCover(inCover);
    Decision decision;
    for (int v = 0; v < size(); ++v) {
      if (!alive(v)) continue;
      const bool leftIn = inCover[v] != 0;
      const bool rightIn = inCover[mateRight_[v]] == 0;
      if (!leftIn && !rightIn) decision.taken.push_back(v);
      if (leftIn && rightIn) decision.deleted.push_back(v);
    }
    return decision;
  }

 private:
  struct Arcs {
    std::vector<int> offsets;
    std::vector<int> heads;
  };

  // Labels the alive left copies by distance from the unmatched ones; true
  // when an unmatched right copy is reachable.
  bool layer() {
    distance_.assign(size(), kFar);
    std::vector<int> queue;
    for (int a = 0; a < size(); ++a) {
      if (alive(a) && mateLeft_[a] == kNone) {
        distance_[a] = 0;
        queue.push_back(a);
      }
    }
    bool found = false;
    for (std::size_t i = 0; i < queue.size(); ++i) {
      const int a = queue[i];
      for (const int* b = lists_.begin(a); b != lists_.end(a); ++b) {
        if (!alive(*b)) continue;
        const int c = mateRight_[*b];
        if (c == kNone) {
          found = true;
        } else if (distance_[c] == kFar) {
          distance_[c] = distance_[a] + 1;
          queue.push_back(c);
        }
      }
    }
    return found;
  }

  // One augmenting path along the layers, depth first without recursion
  // (paths may be as long as the graph).
  void augmentFrom(int root) {
    std::vector<int>& path = path_;
    path.assign(1, root);
    while (!path.empty()) {
      const int a = path.back();
      if (next_[a] == lists_.offsets[a + 1]) {
        distance_[a] = kFar;
        path.pop_back();
        continue;
      }
      const int b = lists_.neighbours[next_[a]];
      const int c = alive(b) ? mateRight_[b] : kNone;
      if (alive(b) && c == kNone) {
        for (int x : path) {
          const int y = lists_.neighbours[next_[x]];
          mateLeft_[x] = y;
          mateRight_[y] = x;
        }
        return;
      }
      if (alive(b) && distance_[c] == distance_[a] + 1) {
        path.push_back(c);
      } else {
        ++next_[a];
      }
    }
  }

  Arcs residualArcs() const {
    Arcs arcs;
    arcs.offsets.assign(size() + 1, 0);
    for (int c = 0; c < size(); ++c) {
      arcs.offsets[c + 1] = arcs.offsets[c];
      if (!alive(c)) continue;
      // Arcs c -> a for the edges a_L b_R but the matched one, b = c's partner.
      const int b = mateLeft_[c];
      for (const int* a = lists_.begin(b); a != lists_.end(b); ++a) {
        if (alive(*a) && *a != c) {
          arcs.heads.push_back(*a);
          ++arcs.offsets[c + 1];
        }
      }
    }
    return arcs;
  }

  // The weakly connected part of each alive node, and its SCC's position in
  // Tarjan's order within that part; partCount[p] = the part's SCCs.
  void componentsInOrder(const Arcs& arcs, std::vector<int>& part, std::vector<int>& position,
                         std::vector<int>& partCount) const {
    std::vector<int> root(size());
    std::iota(root.begin(), root.end(), 0);
    auto find = [&root](int v) {
      while (root[v] != v) v = root[v] = root[root[v]];
      return v;
    };
    for (int c = 0; c < size(); ++c) {
      for (int i = arcs.offsets[c]; i < arcs.offsets[c + 1]; ++i) {
        root[find(c)] = find(arcs.heads[i]);
      }
    }
    std::vector<std::vector<int>> members(size());
    for (int v = 0; v < size(); ++v) {
      if (alive(v)) members[find(v)].push_back(v);
    }
    part.assign(size(), kNone);
    position.assign(size(), kNone);
    Tarjan tarjan(arcs, size());
    for (const std::vector<int>& nodes : members) {
      if (nodes.empty()) continue;
      const int p = static_cast<int>(partCount.size());
      for (int v : nodes) part[v] = p;
      int emitted = 0;
      for (int v : nodes) {
        if (!tarjan.visited(v)) tarjan.run(v, position, emitted);
      }
      partCount.push_back(emitted);
    }
  }

  // Iterative Tarjan: position[v] = the index of v's SCC in the order in
  // which the SCCs complete, counted from `emitted`.
  class Tarjan {
   public:
    Tarjan(const Arcs& arcs, int n) : arcs_(arcs), index_(n, kNone), low_(n, 0), onStack_(n, 0) {}
    bool visited(int v) const { return index_[v] != kNone; }
    void run(int start, std::vector<int>& position, int& emitted) {
      std::vector<std::pair<int, int>> calls{{start, arcs_.offsets[start]}};
      open(start);
      while (!calls.empty()) {
        auto& [v, next] = calls.back();
        if (next < arcs_.offsets[v + 1]) {
          const int w = arcs_.heads[next++];
          if (index_[w] == kNone) {
            open(w);
            calls.emplace_back(w, arcs_.offsets[w]);
          } else if (onStack_[w]) {
            low_[v] = std::min(low_[v], index_[w]);
          }
          continue;
        }
        const int done = v;
        calls.pop_back();
        if (!calls.empty())
          low_[calls.back().first] = std::min(low_[calls.back().first], low_[done]);
        if (low_[done] == index_[done]) {
          int w;
          do {
            w = stack_.back();
            stack_.pop_back();
            onStack_[w] = 0;
            position[w] = emitted;
          } while (w != done);
          ++emitted;
        }
      }
    }

   private:
    void open(int v) {
      index_[v] = low_[v] = counter_++;
      stack_.push_back(v);
      onStack_[v] = 1;
    }
    const Arcs& arcs_;
    std::vector<int> index_;
    std::vector<int> low_;
    std::vector<char> onStack_;
    std::vector<int> stack_;
    int counter_ = 0;
  };

  // The prefix length of each part, part by part in the order in which they
  // meet through the vertices (v joins part[v] and part[partner of v_R]); a
  // vertex counts once both its parts are chosen.
  std::vector<int> choosePrefixes(const std::vector<int>& part, const std::vector<int>& position,
                                  const std::vector<int>& partCount) const {
    const int parts = static_cast<int>(partCount.size());
    std::vector<std::vector<int>> touching(parts);
    for (int v = 0; v < size(); ++v) {
      if (!alive(v)) continue;
      touching[part[v]].push_back(v);
      if (part[mateRight_[v]] != part[v]) touching[part[mateRight_[v]]].push_back(v);
    }
    std::vector<int> prefix(parts, kNone);
    std::vector<char> queued(parts, 0);
    std::vector<char> chosen(parts, 0);
    std::vector<int> queue;
    for (int start = 0; start < parts; ++start) {
      if (queued[start]) continue;
      queue.assign(1, start);
      queued[start] = 1;
      for (std::size_t i = 0; i < queue.size(); ++i) {
        const int p = queue[i];
        prefix[p] = bestPrefix(p, touching[p], part, position, partCount, prefix, chosen);
        chosen[p] = 1;
        for (int v : touching[p]) {
          for (int q : {part[v], part[mateRight_[v]]}) {
            if (!queued[q]) {
              queued[q] = 1;
              queue.push_back(q);
            }
          }
        }
      }
    }
    return prefix;
  }

  // The prefix of part p that decides the most vertices, given the parts
  // already chosen.
  int bestPrefix(int p, const std::vector<int>& touching, const std::vector<int>& part,
                 const std::vector<int>& position, const std::vector<int>& partCount,
                 const std::vector<int>& prefix, const std::vector<char>& chosen) const {
    const int s = partCount[p];
    std::vector<int> gain(s + 2, 0);
    auto count = [&gain, s](int from, int to) {  // k in [from, to]
      from = std::max(from, 0);
      to = std::min(to, s);
      if (from <= to) {
        ++gain[from];
        --gain[to + 1];
      }
    };
    for (int v : touching) {
      const int c = mateRight_[v];
      const int p1 = position[v];
      const int p2 = position[c];
      if (part[v] == p && part[c] == p) {
        count(p2 + 1, p1);  // X_v false, X_c true: taken
        count(p1 + 1, p2);  // deleted
      } else if (part[v] == p && chosen[part[c]]) {
        const bool coverC = p2 < prefix[part[c]];
        if (coverC) count(0, p1);
        if (!coverC) count(p1 + 1, s);
      } else if (part[c] == p && chosen[part[v]]) {
        const bool coverV = p1 < prefix[part[v]];
        if (!coverV) count(p2 + 1, s);
        if (coverV) count(0, p2);
      }
    }
    int best = 0;
    int bestGain = -1;
    int running = 0;
    for (int k = 0; k <= s; ++k) {
      running += gain[k];
      if (running > bestGain) {
        bestGain = running;
        best = k;
      }
    }
    return best;
  }

  // Every edge ab: a_L or b_R is in the cover (b_R is in when its partner's
  // left copy is not).
  void checkCover(const std::vector<char>& inCover) const {
    for (int a = 0; a < size(); ++a) {
      if (!alive(a)) continue;
      for (const int* b = lists_.begin(a); b != lists_.end(a); ++b) {
        if (alive(*b) && !inCover[a] && inCover[mateRight_[*b]]) {
          throw std::logic_error("LP reduction: the crown cover misses an edge");
        }
      }
    }
  }

  AdjacencyLists lists_;
  std::vector<char> alive_;
  std::vector<int> mateLeft_;
  std::vector<int> mateRight_;
  std::vector<int> distance_;
  std::vector<int> next_;
  std::vector<int> path_;
};

}  // namespace

ReducedVertices lpReduceGraph(const Graph& graph) {
  DoubleCover cover(graph);
  std::vector<int> taken;
  for (;;) {
    const int matched = cover.maximumMatching();
    Decision decision = cover.koenigDecision(matched);
    if (decision.taken.empty() && decision.deleted.empty()) {
      decision = cover.crownDecision();
    }
    if (decision.taken.empty() && decision.deleted.empty()) break;
    taken.insert(taken.end(), decision.taken.begin(), decision.taken.end());
    cover.remove(decision.taken);
    cover.remove(decision.deleted);
  }
  ReducedVertices result;
  for (int v : taken) result.taken.push_back(v + 1);
  std::sort(result.taken.begin(), result.taken.end());
  for (int v = 0; v < cover.size(); ++v) {
    if (cover.alive(v)) result.kept.push_back(v + 1);
  }
  return result;
}
