#pragma once

#include <istream>
#include <string>

#include "instance/InstanceReader.h"

// The line-based formats beside rudy and DIMACS, read into the same parsed
// instance (vertices 1..n, edges with the smaller endpoint first):
//  - edge list: one edge "u v" per line (further words ignored), lines that
//    start with "#" or "%" are comments, blank lines allowed; the vertex
//    numbers are 0-based when a 0 occurs anywhere (vertex v of the file is
//    v + 1 then), 1-based otherwise, and n is the largest vertex number (plus
//    one when 0-based), or the N of a comment "# N vertices" or "# N
//    vertices, M edges" before the first edge (as the writer puts it), which
//    the edges must fit (and M must be their number).
//  - METIS: "n m [fmt [ncon]]", then one line per vertex listing its
//    neighbours (1-based; with fmt 1 or 11 each followed by an edge weight,
//    with fmt 10 or 11 after ncon vertex weights); "%" lines are comments.
//    Each edge is listed at both ends and kept once.
//  - Matrix Market: "%%MatrixMarket matrix coordinate pattern|integer|real
//    general|symmetric", "%" comments, "rows cols entries" with rows ==
//    cols, then "i j [value]" per entry; every off-diagonal entry is an
//    edge, each pair kept once.
// A defect names the format and the line: "Problems reading input file
// (edgelist, line 3: ...)".
void parseEdgeList(std::istream& in, ParsedInstance& parsed);
void parseMetis(std::istream& in, ParsedInstance& parsed);
void parseMatrixMarket(std::istream& in, ParsedInstance& parsed);
