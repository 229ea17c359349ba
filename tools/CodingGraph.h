#pragma once

#include <string>
#include <vector>

#include "graph/VertexAndEdge.h"

// Conflict graphs of binary codes that correct one error of a kind (two
// deletions for 2dc), the families of Sloane's challenge graphs. Vertex w + 1
// is the word w of k bits (n = 2^k); two words are adjacent when errors of
// the kind can turn both into the same received word, so a stable set is a
// code that corrects them:
//   1dc  one deletion (received: k - 1 bits)
//   2dc  two deletions (received: k - 2 bits)
//   1tc  at most one transposition of two neighbouring bits
//   1et  the same, the last and the first bit counting as neighbours too
//   1zc  at most one 1 read as 0 (the Z-channel)
// Edges as simpleEdges gives them. std::invalid_argument for another family
// or an n that is not a power of two of at least 4 and at most 2^16.
std::vector<Edge> codingEdges(const std::string& family, int n);

// The family names above, in that order.
const std::vector<std::string>& codingFamilies();
