#pragma once

#include <map>
#include <string>

#include "bundle/BundleSettings.h"

// "3:50,5:20" -> {3: 50, 5: 20} (subgraph order : count, orders from 1,
// counts from 0); false, with `counts` cleared, on anything else.
bool parseSubgraphCounts(const std::string& text, std::map<int, int>& counts);

// The subgraphs per order a run of `settings` draws: its own counts when it
// has some; else, where theta violates their constraints (the default: it
// lowered the root bound and the tree's time on the measured runs), 60 of 5
// vertices (of 240 candidates: against the run parameters' 500 each of 3, 4
// and 5 vertices, its runs took a half to a third of the time and pruned as
// many nodes, bench/RESULTS.md); else `drawnAtRandom`, the run parameters'
// counts.
std::map<int, int> subgraphCountsFor(const BundleSettings& settings,
                                     const std::map<int, int>& drawnAtRandom);
