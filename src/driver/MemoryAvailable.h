#pragma once

#include <optional>
#include <string>

// How much memory this machine (or the control group the process runs in)
// can still give, for the check that refuses an instance whose bound cannot
// fit before the run starts.

// MemAvailable of a /proc/meminfo text, in bytes; nothing when absent.
std::optional<double> memAvailableIn(const std::string& meminfo);

// The room left under a control group's memory limit: limit minus usage, in
// bytes. Nothing when the limit text is "max" (cgroup v2), absent, or so large
// that it is no limit at all (cgroup v1 writes a number near 2^63).
std::optional<double> cgroupRoom(const std::string& limit, const std::string& usage);

// The smaller of MemAvailable and the room under the process's cgroup limit
// (v2 memory.max, or v1 memory.limit_in_bytes), in bytes; nothing when
// neither can be read.
std::optional<double> memoryAvailableBytes();
