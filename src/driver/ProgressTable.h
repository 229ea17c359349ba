#pragma once

#include <cstddef>
#include <ostream>
#include <string>

// The master's progress table, for a person watching a long run: a header,
// then a line at most every kIntervalSeconds and one whenever the incumbent
// improves (marked "*"), the header again every kLinesPerHeader lines, and one
// summary line at the end. It goes to its own stream (standard error), so the
// reports on standard output stay exactly as they are. The summary line is
// printed also when the table is off: a quiet run still says how it ended
// and what it proved.

struct ProgressFigures {
  double seconds = 0.0;  // since the start of the run
  int nodes = 0;         // created so far
  int pruned = 0;
  std::size_t open = 0;  // nodes in the queue
  int busy = 0;          // workers holding a node
  int incumbent = 0;
  double bestBound = 0.0;
  // No node has come back yet while a worker holds the root: its bound is
  // still the vertex count, so the line says that the root is being bounded
  // instead.
  bool boundingRoot = false;
};

class ProgressTable {
 public:
  static constexpr double kIntervalSeconds = 5.0;
  static constexpr int kLinesPerHeader = 20;

  // A disabled table prints only its summary line.
  ProgressTable(std::ostream& out, bool enabled);

  bool enabled() const;
  // Whether a periodic line is due at `seconds`: a comparison, nothing more,
  // so that the master can ask on every turn of its wait loop.
  bool due(double seconds) const;
  void line(const ProgressFigures& figures, bool improved);
  // A line of its own in the table (the group found at start-up), under a
  // header like a row and printed only when the table is on; no row itself.
  void note(const std::string& text);
  // The final line, printed whether the table is on or off: bounds as in
  // the result file, whole numbers without decimals and others with four,
  // the seconds with two.
  void summary(const char* status, int value, double bestBound, int nodes, double seconds);

 private:
  void header();

  std::ostream& out_;
  bool enabled_;
  double lastLineAt_;
  int linesSinceHeader_;
};
