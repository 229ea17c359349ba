#include "driver/FiguresMessage.h"

#include <mpi.h>

#include "driver/MessageTags.h"
#include "mpi/MessageWait.h"
#include "mpi/MpiCheck.h"

void sendFigures(const ProcessFigures& figures) {
  const ProcessFigures::Wire wire = figures.toWire();
  CHECK_MPI(MPI_Send(wire.data(), static_cast<int>(wire.size()), MPI_DOUBLE, kMaster,
                     afterStopTags::kWorkerFigures, MPI_COMM_WORLD));
}

ProcessFigures receiveFigures(int expected, const std::function<bool()>& keepWaiting,
                              int& received) {
  ProcessFigures sum;
  for (received = 0; received < expected; ++received) {
    if (!awaitMessage(MPI_ANY_SOURCE, afterStopTags::kWorkerFigures, keepWaiting)) {
      break;
    }
    ProcessFigures::Wire wire{};
    receiveWhenReady(wire.data(), static_cast<int>(wire.size()), MPI_DOUBLE, MPI_ANY_SOURCE,
                     afterStopTags::kWorkerFigures);
    sum += ProcessFigures::fromWire(wire);
  }
  return sum;
}
