/*
 * Formats the solver's results as text, for the console or for files named by the output prefix.
 * Console reports go straight to standard output, while file reports are first built in a string
 * stream and then handed over whole, so that a failed write can be repeated with the same text.
 * Small helpers write the parts the reports share, such as the limit header and the solution
 * block, so a change in one shows in each report that uses it.
 */
#include "result/Reports.h"

#include <iostream>
#include <sstream>
#include <string>

#include "result/OutputFiles.h"
#include "run/RunClock.h"

namespace {

const char* const kSeparator =
    "====================================================================";

// Prints the raw entries: x = {1, 0, 1} gives "(1, 0, 1)".
void writeVector(std::ostream& out, int n, const int* x) {
  out << "(";
  for (int i = 0; i < n; ++i) {
    out << (i > 0 ? ", " : "") << x[i];
  }
  out << ")";
}

// The vertices of the set by number; the separator follows the j-th listed
// vertex only while j < value, which is exact as long as x holds value ones.
void writeStableSet(std::ostream& out, int n, const int* x, int value) {
  // Indices are shifted to vertex numbers from 1: x = {1, 0, 1} with value 2 gives "stable set:
  // (1, 3)".
  out << "stable set: (";
  int listed = 0;
  for (int i = 0; i < n; ++i) {
    if (x[i] != 0) {
      ++listed;
      out << i + 1 << (listed < value ? ", " : "");
    }
  }
  out << ")" << std::endl;
}

void writeSeparator(std::ostream& out) { out << kSeparator << std::endl; }

// Leaves the report open: the caller writes the figures and the closing separator.
void writeLimitHeader(std::ostream& out, const std::string& limitLine) {
  writeSeparator(out);
  out << limitLine << std::endl;
  out << "APPROXIMATE SOLUTION" << std::endl;
}

void writeSolutionBlock(std::ostream& out, int n, const int* x, int value, double u) {
  out << "TEMPORARY SOLUTION" << std::endl;
  out << "value: " << value << std::endl;
  writeStableSet(out, n, x, value);
  out << "best upper bound: " << u << std::endl;
  out << "relative gap: " << relativeGap(u, value) << std::endl;
}

// The first three lines are bare numbers without labels, known only by their order: n, m and the
// edge density.
void writeStartInformation(std::ostream& out, int n, int m, const int* x, int value, double u) {
  out << n << std::endl;
  out << m << std::endl;
  // The density is m over the n(n - 1)/2 possible edges: n = 5 and m = 5 give 10 / 20 = 0.5. Both
  // products are taken in double, since n * (n - 1) would overflow an int from about n = 46342 on.
  out << 2.0 * m / (static_cast<double>(n) * (n - 1)) << std::endl;
  out << std::endl;
  writeSolutionBlock(out, n, x, value, u);
}

// argv[2] is read unchecked, so callers must have made sure that the prefix argument is there.
bool writeOutput(char** argv, const std::string& suffix, const std::ostringstream& out) {
  return writeOutputFile(std::string(argv[2]) + suffix, out.str());
}

}  // namespace

// Shows the solution as the full 0/1 vector, whereas the file report of the same end lists vertex
// numbers.
void print_solution(int n, const int* x, int value, int nodeCount, int prunedCount,
                    double totalTime, int maxWorkers) {
  std::ostream& out = std::cout;
  writeSeparator(out);
  out << "SOLUTION: " << std::endl;
  out << "optimal solution: ";
  writeVector(out, n, x);
  out << std::endl;
  out << "value: " << value << std::endl;
  out << "b&b nodes: " << nodeCount << std::endl;
  out << "pruned by bound: " << prunedCount << std::endl;
  out << "total time: " << totalTime << std::endl;
  out << "max workers: " << maxWorkers << std::endl;
  writeSeparator(out);
}

bool outputFile(char** argv, int n, const int* x, int value, int nodeCount, int prunedCount,
                double totalTime, int maxWorkers) {
  std::ostringstream out;
  writeSeparator(out);
  out << "OPTIMAL SOLUTION FOUND." << std::endl;
  out << "value: " << value << std::endl;
  writeStableSet(out, n, x, value);
  writeSeparator(out);
  out << "ADDITIONAL INFORMATION" << std::endl;
  out << "B&B nodes: " << nodeCount << std::endl;
  out << "pruned by bound: " << prunedCount << std::endl;
  out << "total time: " << totalTime << std::endl;
  out << "max workers: " << maxWorkers << std::endl;
  writeSeparator(out);
  return writeOutput(argv, "_solve_opt.txt", out);
}

std::string timeLimitLine(double timeLimitSeconds) {
  std::ostringstream line;
  // A whole number of seconds, such as the default 43200, as an integer.
  line << "Time limit ";
  // The cast drops any fraction, so equality means a whole number. Printed as a double, a limit
  // such as 1234567 would come out as 1.23457e+06, because the stream keeps six significant
  // digits.
  if (timeLimitSeconds == static_cast<double>(static_cast<long long>(timeLimitSeconds))) {
    line << static_cast<long long>(timeLimitSeconds);
  } else {
    // A limit such as 0.5 arrives here and gives "Time limit 0.5 exceeded."
    line << timeLimitSeconds;
  }
  line << " exceeded.";
  return line.str();
}

std::string nodeLimitLine(long long nodeLimit) {
  return "Node limit " + std::to_string(nodeLimit) + " reached.";
}

void print_solution_expired(int n, const int* x, int value, int nodeCount, double bestUpperBound,
                            int queuedNodes, const std::string& limitLine) {
  std::ostream& out = std::cout;
  writeLimitHeader(out, limitLine);
  writeVector(out, n, x);
  out << std::endl;
  out << "value: " << value << std::endl;
  out << "best upper bound: " << bestUpperBound << std::endl;
  out << "b&b nodes: " << nodeCount << std::endl;
  out << "left subproblems in queue: " << queuedNodes << std::endl;
  writeSeparator(out);
}

// Unlike the console report of the same end, this one carries no node count, and it lists the set
// by vertex number.
bool outputFile_approx(char** argv, int n, const int* x, int value, double bestUpperBound,
                       int queuedNodes, const std::string& limitLine) {
  std::ostringstream out;
  writeLimitHeader(out, limitLine);
  out << "value: " << value << std::endl;
  writeStableSet(out, n, x, value);
  out << "best upper bound: " << bestUpperBound << std::endl;
  out << "left subproblems in queue: " << queuedNodes << std::endl;
  writeSeparator(out);
  return writeOutput(argv, "_solve_app.txt", out);
}

bool outputFile_after_start(char** argv, int kind, int n, int m, const int* x, int value, double u,
                            int& temporaryFileCounter) {
  std::ostringstream out;
  if (kind == 1) {
    // The start file holds the graph's figures followed by the same block that a
    // temporary-solution file consists of.
    writeStartInformation(out, n, m, x, value, u);
    return writeOutput(argv, "_start_info.txt", out);
  }
  if (kind == 0) {
    writeSolutionBlock(out, n, x, value, u);
    // The number is used and raised before the write starts, so a failed write still uses it up:
    // with the counter at 3 the name ends in "_solve_temp_3.txt" and the next one gets 4. The
    // plain decimal form is also what the removal of earlier files looks for.
    return writeOutput(argv, "_solve_temp_" + std::to_string(temporaryFileCounter++) + ".txt", out);
  }
  // An unknown kind counts as success, since no write was attempted.
  return true;
}

bool outputFile_interrupted(char** argv, int n, const int* x, int value, double u) {
  std::ostringstream out;
  // The same block as a temporary solution, under a fixed name, so it takes no number from the
  // counter.
  writeSolutionBlock(out, n, x, value, u);
  return writeOutput(argv, "_solve_interrupted.txt", out);
}

void print_solution_interrupted(int n, const int* x, int value, double u) {
  writeSolutionBlock(std::cout, n, x, value, u);
}

bool outputFile_error(char** argv, const std::string& message) {
  return writeOutputFile(std::string(argv[2]) + "_error.txt", message + "\n");
}

// The difference is set against the mean of both values: u = 11 and value = 10 give 2 * 1 / 21,
// about 0.095. It is 0 when the bound meets the value, and u being a double keeps the division
// from being an integer one.
double relativeGap(double u, int value) { return 2 * (u - value) / (u + value); }
