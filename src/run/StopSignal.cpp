#include "run/StopSignal.h"

#include <signal.h>

#include <csignal>

#include "run/StopRequest.h"

namespace {

void recordSignal(int signal) { requestStop(signal); }

void handle(int signal) {
  struct sigaction action {};
  action.sa_handler = recordSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void installStopSignalHandlers() {
  handle(SIGTERM);
  handle(SIGINT);
  // A file-size limit makes a write fail with EFBIG instead of killing the
  // process, so that the failure is reported like any other.
  std::signal(SIGXFSZ, SIG_IGN);
}

int exitStatusAfterSignal(int signal) { return 128 + signal; }
