#pragma once

#include <string>
#include <vector>

#include "graph/Structures.h"

// Reads the instance named by argv[1] (rudy edge list: n, m, then m records
// "u v w" with w ignored) into n, m and the two lists, which must be empty.
// Returns only on success: on any defect it prints the reason on standard
// output and ends the process with exit status 1; defects other than an
// endpoint out of range also go to the error file of the prefix argv[2].
void read_input(char** argv, int& n, int& m, std::vector<Vertex>& vertices,
                std::vector<Edge>& edges);

// Writes `message` and a newline to the file argv[2] + "_error.txt"
// (created or truncated). Prints nothing.
void outputFile_error(char** argv, std::string message);
