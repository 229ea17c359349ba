#pragma once

// Which of the combinatorial rules around a node's semidefinite bound are on.
// Each is on unless its environment variable is "0": TARNWICK_REDUCE (safe
// reductions), TARNWICK_CLIQUE_COVER (clique-cover bound), TARNWICK_COMPONENTS
// (small components solved exactly, the others bounded one by one) and
// TARNWICK_RAMP_UP (the master splits the first nodes without a bound). With
// all four off a node is bounded and branched exactly as without them.
struct NodeRules {
  bool reduce = true;
  bool cliqueCover = true;
  bool components = true;
  bool rampUp = true;
};

NodeRules nodeRulesFromEnvironment();
