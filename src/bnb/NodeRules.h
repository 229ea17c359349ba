#pragma once

#include "bnb/OrbitalBranching.h"

// Which of the combinatorial rules around a node's semidefinite bound are on
// (all by default): reduce (safe reductions), cliqueCover (clique-cover
// bound), components (small components solved exactly, the others bounded
// one by one) and rampUp (the master splits the first nodes without a
// bound). With all four off a node is bounded and branched exactly as
// without them. localChild: a worker that branches a node evaluates the child
// that takes the branching vertex at once and sends the master only the
// other one, instead of waiting for the master's next node; off, every child
// goes through the master's queue. earlySplit: with more than one
// worker the master splits the root for them at once, without its bound,
// and looks for its first stable set while they bound the pieces; off, the
// root is bounded whole after the master's first stable set.
// idleSplit: nodes are split without a bound for idle workers all
// through the search, not only at its start: in tarnwick the master splits
// queued nodes while fewer are queued than workers are idle; in the pilot a
// worker with nothing queued splits its next node and hands an idle worker
// one piece. Off, idle workers wait for the next branching. symmetry: how a
// node branches on an orbit of its automorphisms (see OrbitalBranching.h).
// lpReduction: the LP reduction with the crown rule (graph/LpReduction)
// after the safe reductions. unconfined: the unconfined vertices
// (graph/Unconfined) deleted after those. bitsetSearch: a node's graph of at most
// bitsetVertices vertices is searched exactly over bit rows
// (graph/BitsetStableSet) within bitsetBudget search nodes, after the
// clique-cover bound; a search that runs out leaves the node to the bounds.
struct NodeRules {
  bool reduce = true;
  bool cliqueCover = true;
  bool components = true;
  bool rampUp = true;
  bool localChild = true;
  bool earlySplit = true;
  bool idleSplit = true;
  SymmetrySettings symmetry;
  bool lpReduction = true;
  bool unconfined = true;
  bool bitsetSearch = true;
  int bitsetVertices = 400;
  long long bitsetBudget = 100000;
};
