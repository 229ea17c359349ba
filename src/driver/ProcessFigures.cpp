/*
 * Adds up, packs and unpacks the figures of a process. toWire flattens times and counts into one
 * array of doubles, so a single element type carries them all, and fromWire rebuilds them by
 * position; the two must therefore change together.
 */
#include "driver/ProcessFigures.h"

#include "bnb/ProcessState.h"

ProcessFigures& ProcessFigures::operator+=(const ProcessFigures& other) {
  upperBoundSeconds += other.upperBoundSeconds;
  lowerBoundSeconds += other.lowerBoundSeconds;
  nodesEvaluated += other.nodesEvaluated;
  evaluatedVertices += other.evaluatedVertices;
  boundComputationsFailed += other.boundComputationsFailed;
  solutionsNearOptimal += other.solutionsNearOptimal;
  return *this;
}

ProcessFigures::Wire ProcessFigures::toWire() const {
  return {upperBoundSeconds,
          lowerBoundSeconds,
          static_cast<double>(nodesEvaluated),
          static_cast<double>(evaluatedVertices),
          static_cast<double>(boundComputationsFailed),
          static_cast<double>(solutionsNearOptimal)};
}

ProcessFigures ProcessFigures::fromWire(const Wire& wire) {
  ProcessFigures figures;
  figures.upperBoundSeconds = wire[0];
  figures.lowerBoundSeconds = wire[1];
  // Counts come back unchanged from their trip as doubles as long as they stay within 2^53.
  figures.nodesEvaluated = static_cast<long long>(wire[2]);
  figures.evaluatedVertices = static_cast<long long>(wire[3]);
  figures.boundComputationsFailed = static_cast<long long>(wire[4]);
  figures.solutionsNearOptimal = static_cast<long long>(wire[5]);
  return figures;
}

// Fills in only the two process-wide counters and leaves the other figures at their defaults. The
// counters are not reset, so adding the result twice counts them twice.
ProcessFigures countersOfThisProcess() {
  ProcessFigures figures;
  figures.boundComputationsFailed = counterBoundComputationFailed;
  figures.solutionsNearOptimal = counterMosekSolutionNearOptimal;
  return figures;
}
