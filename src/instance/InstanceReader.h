#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "graph/VertexAndEdge.h"

// Instance files come in two formats, told apart by their first token:
//  - DIMACS when it is exactly "c" or "p": lines "c ..." (comment), one line
//    "p FORMAT n m" (FORMAT is any word, e.g. "edge" or "col"), m lines
//    "e u v" (decimal endpoints, further words on the line ignored) and lines
//    "n v w" (vertex weights, ignored). Blank lines are allowed.
//  - rudy otherwise: n, m, then m records "u v w" of integers with automatic
//    base (w is ignored); whitespace of any kind separates them and anything
//    after the m-th record is ignored.
//  - edge lists, METIS and Matrix Market as described in
//    instance/LineFormats.h: a Matrix Market file starts with
//    "%%MatrixMarket"; a file whose first token starts with "#" is an edge
//    list, one with "%" METIS when it reads as METIS and an edge list
//    otherwise. A file that starts with a number is always rudy (METIS
//    without comments needs the format named); content after the last rudy
//    record gives a warning.
enum class InstanceFormat { Rudy, Dimacs, EdgeList, Metis, MatrixMarket };

// The name of a format on the command line ("rudy", "dimacs", "edgelist",
// "metis", "mtx"), and back.
const char* instanceFormatName(InstanceFormat format);
std::optional<InstanceFormat> instanceFormatNamed(const std::string& name);
// Every format's name, in the order of the enumeration.
std::vector<std::string> instanceFormatNames();

// How the solver reads its instance: in the format of the file (told from
// its content unless `format` says which), and for a clique search as the
// complement graph, whose stable sets are the cliques of the input.
struct InstanceReading {
  std::optional<InstanceFormat> format;
  bool complement = false;
};

// Largest vertex count accepted. Far beyond what the semidefinite bounds can
// handle, yet it keeps a hostile count from exhausting memory.
constexpr int kMaxInstanceVertices = 1000000;

enum class InstanceDefectKind {
  None,
  VertexCountUnreadable,  // also: a DIMACS file without a "p" line
  VertexCountNegative,
  VertexCountTooLarge,  // above kMaxInstanceVertices
  EdgeCountUnreadable,
  EdgeCountNegative,
  EdgeCountTooLarge,   // does not fit an int
  ComplementTooLarge,  // the complement has more edges than an int counts
  EdgeRecord,          // malformed or missing edge record
  Vertex1Range,
  Vertex2Range,
  UnknownLine,            // DIMACS: a line type other than c, p, e, n
  SecondProblemLine,      // DIMACS
  EdgeBeforeProblemLine,  // DIMACS
  TooManyEdges,           // DIMACS: more "e" lines than m
  FormatLine,             // edge list, METIS, Matrix Market: the line named
};

struct InstanceDefect {
  InstanceDefectKind kind = InstanceDefectKind::None;
  // The 1-based edge record (for DIMACS the "e" line count) of EdgeRecord,
  // Vertex1Range, Vertex2Range and TooManyEdges; the 1-based line of the
  // other DIMACS line defects; 0 for the count defects.
  int record = 0;
  // The text the solver prints: "Problems reading input file (...)".
  std::string message;
};

// A whole instance or the first defect found in it; the lists are filled
// only without a defect. Vertex i has global and local number i; edges are
// in file order with the smaller endpoint first (loops and repeats kept).
struct ParsedInstance {
  InstanceFormat format = InstanceFormat::Rudy;
  int n = 0;
  int m = 0;
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
  InstanceDefect defect;
  // Said on standard error beside a complete instance: a rudy file with
  // content after its last edge record, which is not read.
  std::string warning;

  bool ok() const { return defect.kind == InstanceDefectKind::None; }
};

// Reads an instance in the format `format`, or in the one its first token
// shows. Never exits and never throws on bad input; numbers too large for an
// int count as out of range, not wrapped. Reads the stream only as far as
// needed (it may be endless).
ParsedInstance parseInstance(std::istream& in, std::optional<InstanceFormat> format = {});
ParsedInstance parseInstance(const std::string& text, std::optional<InstanceFormat> format = {});

// Replaces a parsed instance by its complement graph (vertex numbers kept,
// every pair u < v that is no edge of the input); a complement with more
// edges than an int counts becomes a defect.
void complementInstance(ParsedInstance& parsed);

// The range errors are reported on the console only; every other defect
// also goes to the error file.
bool defectWritesErrorFile(InstanceDefectKind kind);

enum class InstanceFileStatus { Read, CannotOpen, CannotRead, Defect, Stopped };

// An instance file read from disk (or a FIFO, a device): the parsed
// instance, or why there is none.
struct InstanceFile {
  InstanceFileStatus status = InstanceFileStatus::Read;
  ParsedInstance parsed;  // complete when Read; holds the defect when Defect
  // "Problems reading input file (...)" unless Read or Stopped: "cannot open
  // <path>" for a file that cannot be opened or is a directory, "cannot read
  // <path>: <reason>" for a read that fails, the defect's message otherwise.
  std::string message;
};

// Opens and parses the instance file at `path`; never throws on a bad file.
// Neither the open nor a read blocks for long: `stopRequested` (none: never)
// is asked before every block read and at least every 100 ms while the file
// gives no input (a FIFO that no one writes to); once it says yes the file is
// given up with status Stopped.
// `reading` says how (by default: the format the file shows, the graph as it
// is).
InstanceFile readInstanceFile(const std::string& path,
                              const std::function<bool()>& stopRequested = {},
                              const InstanceReading& reading = {});
