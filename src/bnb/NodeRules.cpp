#include "bnb/NodeRules.h"

#include "bnb/EnvironmentSwitch.h"

NodeRules nodeRulesFromEnvironment() {
  NodeRules rules;
  rules.reduce = switchedOnByEnvironment("TARNWICK_REDUCE");
  rules.cliqueCover = switchedOnByEnvironment("TARNWICK_CLIQUE_COVER");
  rules.components = switchedOnByEnvironment("TARNWICK_COMPONENTS");
  rules.rampUp = switchedOnByEnvironment("TARNWICK_RAMP_UP");
  rules.localChild = switchedOnByEnvironment("TARNWICK_LOCAL_CHILD");
  rules.earlySplit = switchedOnByEnvironment("TARNWICK_EARLY_SPLIT");
  rules.idleSplit = switchedOnByEnvironment("TARNWICK_IDLE_SPLIT");
  return rules;
}
