#pragma once

#include <string>
#include <vector>

#include "graph/Structures.h"

// The instance the pilot always solves, read from the working directory.
extern const char* const kPilotInstanceFile;

// Reads a rudy edge list (n, m, then m records "u v w", w ignored) from
// `path` into n, m and the two lists, which must be empty: vertices 1..n with
// global and local number i, each edge with the smaller endpoint first.
// Returns 0, or -1 with a message naming the file in `error` when the file
// cannot be opened or is malformed (a count missing or negative, a record
// missing, an endpoint outside 1..n).
int readInstance(const std::string& path, int& n, int& m, std::vector<Vertex>& vertices,
                 std::vector<Edge>& edges, std::string& error);

// readInstance on kPilotInstanceFile.
int read_input(int& n, int& m, std::vector<Vertex>& vertices, std::vector<Edge>& edges,
               std::string& error);
