/*
 * Memory figures come from the kernel's text files, and each parser takes plain text instead of a
 * path. A file that cannot be opened reads as empty text, which parses to nothing. A missing
 * figure then drops out of the minimum instead of counting as zero.
 */
#include "driver/MemoryAvailable.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Limits at or above this are "unlimited" in cgroup v1 terms.
constexpr double kNoLimit = 1e18;

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Skips leading blanks and ignores what follows the number: " 2048 kB" gives 2048, while "max" or
// empty text gives nothing.
std::optional<double> number(const std::string& text) {
  std::istringstream in(text);
  double value = 0.0;
  if (!(in >> value)) {
    return std::nullopt;
  }
  return value;
}

std::optional<double> smaller(std::optional<double> a, std::optional<double> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

std::optional<double> memAvailableIn(const std::string& meminfo) {
  const std::string label = "MemAvailable:";
  const std::size_t at = meminfo.find(label);
  if (at == std::string::npos) {
    return std::nullopt;
  }
  const std::optional<double> kib = number(meminfo.substr(at + label.size()));
  if (!kib) {
    return std::nullopt;
  }
  return *kib * 1024.0;
}

std::optional<double> cgroupRoom(const std::string& limit, const std::string& usage) {
  const std::optional<double> bytes = number(limit);
  if (!bytes || *bytes >= kNoLimit) {
    return std::nullopt;
  }
  // Usage above the limit leaves 0, not a negative room: limit 1000 with usage 1200 gives 0.
  // Unreadable usage counts as 0, so the whole limit is reported.
  return std::max(0.0, *bytes - number(usage).value_or(0.0));
}

std::optional<double> memoryAvailableBytes() {
  const std::optional<double> machine = memAvailableIn(fileText("/proc/meminfo"));
  const std::optional<double> v2 =
      cgroupRoom(fileText("/sys/fs/cgroup/memory.max"), fileText("/sys/fs/cgroup/memory.current"));
  const std::optional<double> v1 =
      cgroupRoom(fileText("/sys/fs/cgroup/memory/memory.limit_in_bytes"),
                 fileText("/sys/fs/cgroup/memory/memory.usage_in_bytes"));
  return smaller(machine, smaller(v2, v1));
}
