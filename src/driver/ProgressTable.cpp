#include "driver/ProgressTable.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <string>

#include "result/Reports.h"
#include "result/ResultLine.h"

namespace {

// Column widths; the time column holds the improvement mark, the seconds and
// "s", the gap column the per cent sign.
constexpr int kTimeWidth = 11;
constexpr int kCreatedWidth = 12;
constexpr int kPrunedWidth = 11;
constexpr int kOpenWidth = 10;
constexpr int kBusyWidth = 7;
constexpr int kValueWidth = 10;
constexpr int kBoundWidth = 13;
constexpr int kGapWidth = 9;

// " --- title --- " filling `width` characters.
std::string group(const std::string& title, int width) {
  const int dashes = width - static_cast<int>(title.size()) - 3;
  const int left = dashes / 2;
  return " " + std::string(left, '-') + " " + title + " " + std::string(dashes - left, '-');
}

// Gap in per cent, or "-" where it means nothing (an empty graph).
void writeGap(std::ostream& out, double bound, int value) {
  const double gap = relativeGap(bound, value);
  if (std::isfinite(gap)) {
    out << std::setw(kGapWidth - 1) << std::fixed << std::setprecision(2) << 100.0 * gap << "%";
  } else {
    out << std::setw(kGapWidth) << "-";
  }
}

}  // namespace

ProgressTable::ProgressTable(std::ostream& out, bool enabled)
    : out_(out),
      enabled_(enabled),
      lastLineAt_(-std::numeric_limits<double>::infinity()),
      linesSinceHeader_(kLinesPerHeader) {}

bool ProgressTable::enabled() const { return enabled_; }

void ProgressTable::note(const std::string& text) {
  if (!enabled_) {
    return;
  }
  // The table begins with its header, so that a reader finds it first; a
  // note is no row and does not count towards the next header.
  if (linesSinceHeader_ == kLinesPerHeader) {
    header();
  }
  out_ << text << std::endl;
}

bool ProgressTable::due(double seconds) const {
  return enabled_ && seconds - lastLineAt_ >= kIntervalSeconds;
}

void ProgressTable::header() {
  out_ << std::string(kTimeWidth, ' ') << group("nodes", kCreatedWidth + kPrunedWidth + kOpenWidth)
       << std::setw(kBusyWidth) << "" << group("incumbent", kValueWidth + kBoundWidth + kGapWidth)
       << "\n"
       << std::setw(kTimeWidth) << "time" << std::setw(kCreatedWidth) << "created"
       << std::setw(kPrunedWidth) << "pruned" << std::setw(kOpenWidth) << "open"
       << std::setw(kBusyWidth) << "busy" << std::setw(kValueWidth) << "value"
       << std::setw(kBoundWidth) << "best bound" << std::setw(kGapWidth) << "gap" << std::endl;
  linesSinceHeader_ = 0;
}

void ProgressTable::line(const ProgressFigures& figures, bool improved) {
  if (!enabled_) {
    return;
  }
  if (linesSinceHeader_ == kLinesPerHeader) {
    header();
  }
  const std::ios::fmtflags flags = out_.flags();
  out_ << (improved ? '*' : ' ') << std::setw(kTimeWidth - 2) << std::fixed << std::setprecision(2)
       << figures.seconds << "s" << std::setw(kCreatedWidth) << figures.nodes
       << std::setw(kPrunedWidth) << figures.pruned << std::setw(kOpenWidth) << figures.open
       << std::setw(kBusyWidth) << figures.busy << std::setw(kValueWidth) << figures.incumbent;
  if (figures.boundingRoot) {
    out_ << "   bounding the root";
  } else {
    out_ << std::setw(kBoundWidth) << std::setprecision(4) << figures.bestBound;
    writeGap(out_, figures.bestBound, figures.incumbent);
  }
  out_ << std::endl;
  out_.flags(flags);
  lastLineAt_ = figures.seconds;
  ++linesSinceHeader_;
}

void ProgressTable::summary(const char* status, int value, double bestBound, int nodes,
                            double seconds) {
  out_ << resultLine(status, value, bestBound, nodes, seconds) << std::endl;
}
