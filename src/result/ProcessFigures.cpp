#include "result/ProcessFigures.h"

#include "bnb/Subproblem.h"
#include "run/ProcessState.h"

ProcessFigures& ProcessFigures::operator+=(const ProcessFigures& other) {
  upperBoundSeconds += other.upperBoundSeconds;
  lowerBoundSeconds += other.lowerBoundSeconds;
  nodesEvaluated += other.nodesEvaluated;
  evaluatedVertices += other.evaluatedVertices;
  boundComputationsFailed += other.boundComputationsFailed;
  solutionsNearOptimal += other.solutionsNearOptimal;
  upperBoundComputations += other.upperBoundComputations;
  prunedByCliqueCover += other.prunedByCliqueCover;
  startSeconds += other.startSeconds;
  waitSeconds += other.waitSeconds;
  tailSeconds += other.tailSeconds;
  keptChildren += other.keptChildren;
  idleSplits += other.idleSplits;
  orbitalBranchings += other.orbitalBranchings;
  automorphismSeconds += other.automorphismSeconds;
  rules += other.rules;
  return *this;
}

ProcessFigures::Wire ProcessFigures::toWire() const {
  return {upperBoundSeconds,
          lowerBoundSeconds,
          static_cast<double>(nodesEvaluated),
          static_cast<double>(evaluatedVertices),
          static_cast<double>(boundComputationsFailed),
          static_cast<double>(solutionsNearOptimal),
          static_cast<double>(upperBoundComputations),
          static_cast<double>(prunedByCliqueCover),
          startSeconds,
          waitSeconds,
          tailSeconds,
          static_cast<double>(keptChildren),
          static_cast<double>(idleSplits),
          static_cast<double>(orbitalBranchings),
          automorphismSeconds,
          static_cast<double>(rules.reducedVertices),
          static_cast<double>(rules.lpVertices),
          static_cast<double>(rules.unconfinedVertices),
          static_cast<double>(rules.componentVertices),
          static_cast<double>(rules.searchesSettled)};
}

ProcessFigures ProcessFigures::fromWire(const Wire& wire) {
  ProcessFigures figures;
  figures.upperBoundSeconds = wire[0];
  figures.lowerBoundSeconds = wire[1];
  figures.nodesEvaluated = static_cast<long long>(wire[2]);
  figures.evaluatedVertices = static_cast<long long>(wire[3]);
  figures.boundComputationsFailed = static_cast<long long>(wire[4]);
  figures.solutionsNearOptimal = static_cast<long long>(wire[5]);
  figures.upperBoundComputations = static_cast<long long>(wire[6]);
  figures.prunedByCliqueCover = static_cast<long long>(wire[7]);
  figures.startSeconds = wire[8];
  figures.waitSeconds = wire[9];
  figures.tailSeconds = wire[10];
  figures.keptChildren = static_cast<long long>(wire[11]);
  figures.idleSplits = static_cast<long long>(wire[12]);
  figures.orbitalBranchings = static_cast<long long>(wire[13]);
  figures.automorphismSeconds = wire[14];
  figures.rules.reducedVertices = static_cast<long long>(wire[15]);
  figures.rules.lpVertices = static_cast<long long>(wire[16]);
  figures.rules.unconfinedVertices = static_cast<long long>(wire[17]);
  figures.rules.componentVertices = static_cast<long long>(wire[18]);
  figures.rules.searchesSettled = static_cast<long long>(wire[19]);
  return figures;
}

ProcessFigures countersOfThisProcess() {
  ProcessFigures figures;
  figures.boundComputationsFailed = counterBoundComputationFailed;
  figures.solutionsNearOptimal = counterSolutionNearOptimal;
  figures.upperBoundComputations = Subproblem::upperBoundComputations;
  return figures;
}
