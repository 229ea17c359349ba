#include "mpi/MessageWait.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "mpi/MpiCheck.h"

namespace {

constexpr std::chrono::microseconds kFirstPause(2);
constexpr std::chrono::microseconds kLongestPause(1000);

// Probes until a matching message is waiting (true, with its envelope in
// `status`) or `keepWaiting` says to give up (false). A message that is
// already there is taken even when `keepWaiting` would give up.
bool probeUntilReady(int source, int tag, const std::function<bool()>& keepWaiting,
                     MPI_Status& status) {
  std::chrono::microseconds pause = kFirstPause;
  while (true) {
    int ready = 0;
    CHECK_MPI(MPI_Iprobe(source, tag, MPI_COMM_WORLD, &ready, &status));
    if (ready != 0) {
      return true;
    }
    if (!keepWaiting()) {
      return false;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestPause);
  }
}

}  // namespace

int receiveWhenReady(void* buffer, int count, MPI_Datatype type, int source, int tag) {
  // Receiving from the probed sender takes exactly the probed message: MPI
  // keeps messages from one sender with one tag in order.
  MPI_Status status;
  probeUntilReady(
      source, tag, [] { return true; }, status);
  CHECK_MPI(
      MPI_Recv(buffer, count, type, status.MPI_SOURCE, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE));
  return status.MPI_SOURCE;
}

int receiveInt(int source, int tag) {
  int value = 0;
  receiveWhenReady(&value, 1, MPI_INT, source, tag);
  return value;
}

double receiveDouble(int source, int tag) {
  double value = 0.0;
  receiveWhenReady(&value, 1, MPI_DOUBLE, source, tag);
  return value;
}

bool awaitMessage(int source, int tag, const std::function<bool()>& keepWaiting) {
  MPI_Status status;
  return probeUntilReady(source, tag, keepWaiting, status);
}
