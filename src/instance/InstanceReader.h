#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "graph/VertexAndEdge.h"

// Instance files come in five formats, told apart by their first token:
//  - DIMACS when it is exactly "c" or "p": lines "c ..." (comment), one line
//    "p FORMAT n m" (FORMAT is any word, e.g. "edge" or "col"), m lines
//    "e u v" (decimal endpoints, further words on the line ignored) and lines
//    "n v w" (vertex weights, ignored with a warning). Blank lines are
//    allowed.
//  - rudy: n, m, then m records "u v w" of integers with automatic base (w is
//    ignored). Named with --format rudy, whitespace of any kind separates
//    them and anything after the m-th record is ignored with a warning.
//  - edge lists, METIS and Matrix Market as described in
//    instance/LineFormats.h: a Matrix Market file starts with
//    "%%MatrixMarket"; a file whose first token starts with "#" is an edge
//    list, one with "%" METIS when it reads as METIS and an edge list
//    otherwise.
// A file that starts with a number is taken for rudy only when it is laid
// out as one: "n m" on its first line, each record on a line of its own and
// nothing after the last. Edge lists and METIS graphs without comments start
// with numbers too, and read as rudy they would give another graph: such a
// file is refused with a message that names --format.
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
  NotRudyLayout,          // told from the content: a line that holds no whole record
  ContentAfterRecords,    // told from the content: more after the m-th record
};

struct InstanceDefect {
  InstanceDefectKind kind = InstanceDefectKind::None;
  // The 1-based edge record (for DIMACS the "e" line count) of EdgeRecord,
  // Vertex1Range, Vertex2Range and TooManyEdges; the 1-based line of the
  // other DIMACS line defects and of the rudy layout defects; 0 for the count
  // defects.
  int record = 0;
  // The text the solver prints: "Problems reading input file (...)".
  std::string message;
};

// A whole instance or the first defect found in it; the lists are filled
// only without a defect. Vertex i has global and local number i; edges are
// in file order with the smaller endpoint first (loops and repeats kept in
// rudy, DIMACS and edge lists).
struct ParsedInstance {
  InstanceFormat format = InstanceFormat::Rudy;
  int n = 0;
  int m = 0;
  std::vector<Vertex> vertices;
  std::vector<Edge> edges;
  InstanceDefect defect;
  // What the file holds that the solver does not use: loops (in Matrix
  // Market diagonal entries), which never keep a vertex out of a stable set,
  // and vertex weights (DIMACS "n" lines, METIS fmt 10 and 11), since the
  // set found is one of most vertices, not of largest weight.
  long long loops = 0;
  long long vertexWeights = 0;
  // An edge list numbered from 0: vertex v of the file is vertex v + 1.
  bool zeroBased = false;
  // Said on standard error beside a complete instance, one line each and at
  // most one of a kind: the loops and vertex weights above, the numbering of
  // a 0-based edge list, a rudy number whose leading 0 makes it octal, and,
  // for a file named as rudy, content after its last edge record (not read).
  std::vector<std::string> warnings;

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
  // For a defect, whose message does not name the file: "Input file: <path>",
  // the line that goes after the message; empty otherwise.
  std::string fileLine;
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
