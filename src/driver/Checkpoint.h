#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bnb/NodeDescription.h"
#include "graph/VertexAndEdge.h"

// What a run needs to go on after its job ended: the master writes it every
// interval and at a signal or a limit (--checkpoint), and a later run takes
// it over (--resume). One text file, line by line:
//
//   tarnwick checkpoint format 1
//   graph N M HASH         the graph searched, after the complement of --clique
//   clique 0|1
//   created C              nodes created so far (the root counts)
//   pruned P
//   seconds S              the run's time so far
//   incumbent K v1 ... vK  the best stable set, increasing vertex numbers
//   open K                 then K lines, one per open node:
//   node DEPTH CONSTANT WATCH BOUND NV v1 ... vNV NS s1 ... sNS
//   checksum HEX           FNV-1a (64 bits) of every byte before this line
//
// Doubles are written with 17 significant digits, so every bound reads back
// as exactly the number that was proven. The checksum line comes last: a
// truncated or changed file cannot pass as a whole one.

constexpr int kCheckpointFormat = 1;

// The graph as solved: its size and a hash of its edge set that does not
// depend on the order of the edges or of their two ends.
struct GraphFingerprint {
  int n = 0;
  long long m = 0;
  std::uint64_t edgeHash = 0;
  bool operator==(const GraphFingerprint& other) const {
    return n == other.n && m == other.m && edgeHash == other.edgeHash;
  }
};

GraphFingerprint fingerprintOf(int n, const std::vector<Edge>& edges);

// Design decision: of the options, only --clique is kept, since it decides
// what the stable set means for the user (a clique of the input); the graph
// itself is held by the fingerprint. The node rules, symmetry, engines and
// limits may change from one run to the next: every open node stands on its
// own (the optimum is the larger of the incumbent and the best of the open
// nodes, whichever rules made them), so no other setting can make a resumed
// search wrong.
struct Checkpoint {
  GraphFingerprint graph;
  bool clique = false;
  long long nodesCreated = 0;
  long long nodesPruned = 0;
  double elapsedSeconds = 0.0;
  std::vector<int> incumbent;  // global vertex numbers, increasing
  // Each with its proven bound: a node a worker held is written as open,
  // with the bound the master held for it.
  std::vector<NodeDescription> openNodes;
};

bool operator==(const Checkpoint& a, const Checkpoint& b);

std::string checkpointText(const Checkpoint& checkpoint);

// The checksum of `body` as the checksum line writes it (16 hex digits).
std::string checkpointChecksum(const std::string& body);

// A checkpoint read back, or why it cannot be used (`problem`, a phrase such
// as "it is truncated (no checksum at its end)").
struct CheckpointReading {
  std::optional<Checkpoint> checkpoint;
  std::string problem;
};

// Checks the format line, then the checksum, then every line of the body.
// The vertex numbers are checked to be those of a graph of the file's n,
// each list without repeats, and every bound and time a finite number; what
// the numbers mean for the graph at hand is the resuming run's to check.
CheckpointReading parseCheckpoint(const std::string& text);
CheckpointReading readCheckpointFile(const std::string& path);

// Writes the checkpoint atomically and durably (a temporary file, synced,
// renamed over `path`, the directory synced); empty on success, else what
// failed.
std::string writeCheckpointFile(const std::string& path, const Checkpoint& checkpoint);
