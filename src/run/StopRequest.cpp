#include "run/StopRequest.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t requestedBy = 0;

}  // namespace

void requestStop(int signal) { requestedBy = signal; }

int stopSignal() { return requestedBy; }
