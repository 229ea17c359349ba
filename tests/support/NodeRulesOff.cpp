// Linked into the test programs about the run-time machinery (time checks,
// stops, faults, the result file). They need runs that branch on small
// graphs, which the combinatorial node rules would solve at once, so every
// solver they start bounds and branches each node without them: they are off
// in the environment the started jobs inherit, before any test runs. So is
// the keeping of children by workers, the early split of the root and the
// split of nodes for idle workers: every node goes through the master, and
// the root reaches a worker whole.
#include <cstdlib>
#include <initializer_list>

namespace {

struct NodeRulesOff {
  NodeRulesOff() {
    for (const char* name :
         {"TARNWICK_REDUCE", "TARNWICK_CLIQUE_COVER", "TARNWICK_COMPONENTS", "TARNWICK_RAMP_UP",
          "TARNWICK_LOCAL_CHILD", "TARNWICK_EARLY_SPLIT", "TARNWICK_IDLE_SPLIT",
          "TARNWICK_LP_REDUCTION", "TARNWICK_BITSET_SEARCH", "TARNWICK_UNCONFINED"}) {
      setenv(name, "0", 1);
    }
  }
};

const NodeRulesOff kNodeRulesOff;

}  // namespace
