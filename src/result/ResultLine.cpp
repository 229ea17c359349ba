#include "result/ResultLine.h"

#include <cmath>
#include <iomanip>
#include <sstream>

std::string resultLine(const char* status, int value, double bestBound, long long nodes,
                       double seconds) {
  std::ostringstream out;
  out << "result: " << status << "  value " << value << "  best bound ";
  if (bestBound == std::floor(bestBound) && std::fabs(bestBound) < 1e15) {
    out << static_cast<long long>(bestBound);
  } else {
    out << std::fixed << std::setprecision(4) << bestBound;
  }
  out << "  nodes " << nodes << "  seconds " << std::fixed << std::setprecision(2) << seconds;
  return out.str();
}
