#pragma once

#include <string>

// The lock of an output prefix, so that two runs never write under one
// prefix at once (a report of one run beside the result file of another).
// Both programs take it before they touch a file of the prefix: the file
// `<prefix>.lock`, locked with flock on a descriptor this process keeps open,
// holds the holder's process number and host. The kernel releases the lock
// when the holder dies, even by SIGKILL, so a lock file left without a
// holder never blocks a later run; a run ending in order removes the file.
class PrefixLock {
 public:
  PrefixLock() = default;
  ~PrefixLock();
  PrefixLock(const PrefixLock&) = delete;
  PrefixLock& operator=(const PrefixLock&) = delete;

  // Takes the lock of `prefix` for this process; returns why it cannot (the
  // lock file and, when another run holds it, its holder), empty once held.
  std::string take(const std::string& prefix);
  // Removes the lock file and lets the lock go; nothing when none is held.
  void release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string path_;
};

// The name of the lock file of `prefix`.
std::string prefixLockPath(const std::string& prefix);
