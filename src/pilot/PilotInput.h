#pragma once

#include <string>
#include <vector>

#include "graph/VertexAndEdge.h"
#include "instance/InstanceReader.h"

// The instance the pilot always solves, read from the working directory.
extern const char* const kPilotInstanceFile;

// Reads an instance in the solver's formats (a rudy edge list: n, m, then m
// records "u v w", w ignored) from `path` into n, m and the two lists, which
// must be empty: vertices 1..n with global and local number i, each edge with
// the smaller endpoint first. Returns 0, or -1 with a message naming the file
// and, for a malformed file, the solver's reason in `error`. `reading` may
// force the format or ask for the complement graph, as the solver's options do.
int readInstance(const std::string& path, int& n, int& m, std::vector<Vertex>& vertices,
                 std::vector<Edge>& edges, std::string& error, const InstanceReading& reading = {});

// readInstance on kPilotInstanceFile.
int read_input(int& n, int& m, std::vector<Vertex>& vertices, std::vector<Edge>& edges,
               std::string& error);
