#include "run/Deadline.h"

namespace {

Deadline& deadlineOfThisProcess() {
  static Deadline deadline;
  return deadline;
}

}  // namespace

const Deadline& processDeadline() { return deadlineOfThisProcess(); }

void setProcessDeadline(const Deadline& deadline) { deadlineOfThisProcess() = deadline; }
