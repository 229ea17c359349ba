#include "driver/MessageWait.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "driver/MpiCheck.h"

namespace {

constexpr std::chrono::microseconds kFirstPause(2);
constexpr std::chrono::microseconds kLongestPause(1000);

// Returns the rank of the first matching message once one is waiting.
int waitForMessage(int source, int tag) {
  std::chrono::microseconds pause = kFirstPause;
  while (true) {
    int ready = 0;
    MPI_Status status;
    TARNWICK_MPI_CHECK(MPI_Iprobe(source, tag, MPI_COMM_WORLD, &ready, &status));
    if (ready != 0) {
      return status.MPI_SOURCE;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, kLongestPause);
  }
}

}  // namespace

int receiveWhenReady(void* buffer, int count, MPI_Datatype type, int source, int tag) {
  // Receiving from the probed sender takes exactly the probed message: MPI
  // keeps messages from one sender with one tag in order.
  const int sender = waitForMessage(source, tag);
  TARNWICK_MPI_CHECK(MPI_Recv(buffer, count, type, sender, tag, MPI_COMM_WORLD, MPI_STATUS_IGNORE));
  return sender;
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
