#pragma once

#include <string>

// The result reports of both programs' masters on standard output, and the
// solver's files named by the output prefix (argv[2]) plus a fixed suffix.
// x is the incumbent vector (x[i - 1] = 1 when vertex i is in the stable
// set) and value its size. Doubles use the stream's default format. Every
// file is written through a temporary file and a rename, with a failure
// reported on standard error and the write tried once more; the functions
// that write a file return false when it could not be written. The run goes
// on either way.

// Console report of the optimal end.
void print_solution(int n, const int* x, int value, int nodeCount, int prunedCount,
                    double totalTime, int maxWorkers);
// File prefix + "_solve_opt.txt".
bool outputFile(char** argv, int n, const int* x, int value, int nodeCount, int prunedCount,
                double totalTime, int maxWorkers);

// The first line of the reports of an end at a limit: "Time limit SECONDS
// exceeded." (whole seconds as an integer) and "Node limit N reached.".
std::string timeLimitLine(double timeLimitSeconds);
std::string nodeLimitLine(long long nodeLimit);

// Console report of an end at the time or node limit, headed by `limitLine`.
void print_solution_expired(int n, const int* x, int value, int nodeCount, double bestUpperBound,
                            int queuedNodes, const std::string& limitLine);
// File prefix + "_solve_app.txt", headed by `limitLine`.
bool outputFile_approx(char** argv, int n, const int* x, int value, double bestUpperBound,
                       int queuedNodes, const std::string& limitLine);

// kind 1: file prefix + "_start_info.txt"; kind 0: the next temporary-solution
// file prefix + "_solve_temp_" + k + ".txt", with k = temporaryFileCounter,
// which then goes up by 1; any other kind writes nothing. The caller keeps the
// counter for the whole run, starting at 1.
bool outputFile_after_start(char** argv, int kind, int n, int m, const int* x, int value, double u,
                            int& temporaryFileCounter);

// File prefix + "_solve_interrupted.txt": the temporary-solution block of a
// run stopped by a signal, with u the best bound over every open node.
bool outputFile_interrupted(char** argv, int n, const int* x, int value, double u);
// Console report of a run stopped by a signal: the same block as
// "_solve_interrupted.txt".
void print_solution_interrupted(int n, const int* x, int value, double u);

// File prefix + "_error.txt": `message` and a newline.
bool outputFile_error(char** argv, const std::string& message);

// The relative gap of the reports, 2 (u - value) / (u + value).
double relativeGap(double u, int value);
