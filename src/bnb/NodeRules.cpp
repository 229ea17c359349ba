#include "bnb/NodeRules.h"

#include <cstdlib>
#include <cstring>

namespace {

bool switchedOn(const char* name) {
  const char* setting = std::getenv(name);
  return setting == nullptr || std::strcmp(setting, "0") != 0;
}

}  // namespace

NodeRules nodeRulesFromEnvironment() {
  NodeRules rules;
  rules.reduce = switchedOn("TARNWICK_REDUCE");
  rules.cliqueCover = switchedOn("TARNWICK_CLIQUE_COVER");
  rules.components = switchedOn("TARNWICK_COMPONENTS");
  rules.rampUp = switchedOn("TARNWICK_RAMP_UP");
  return rules;
}
