#include "result/PrefixLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "run/ProgramName.h"

namespace {

// A holder that removes its lock file while another run opens it leaves the
// latter a descriptor of a file no longer under the name; that run opens the
// name again. Two rounds suffice unless runs keep starting and ending on one
// prefix.
constexpr int kOpenAttempts = 20;

std::string hostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof(name) - 1) != 0) {
    return "an unknown host";
  }
  return name;
}

// What the holder wrote into the lock file: "<pid> <host>".
std::string holderOf(int fd) {
  char text[512] = {};
  const ssize_t n = ::pread(fd, text, sizeof(text) - 1, 0);
  std::string holder = n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
  while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) {
    holder.pop_back();
  }
  const std::size_t blank = holder.find(' ');
  if (holder.empty() || blank == std::string::npos) {
    return "a run that has not yet written its name into it";
  }
  return "process " + holder.substr(0, blank) + " on " + holder.substr(blank + 1);
}

// Whether `fd` is still the file under `path`.
bool isTheFileAt(int fd, const std::string& path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Returns 0, or the error that stopped the write.
int writeHolder(int fd) {
  const std::string holder = std::to_string(::getpid()) + " " + hostName() + "\n";
  if (::ftruncate(fd, 0) != 0) {
    return errno;
  }
  const ssize_t n = ::pwrite(fd, holder.data(), holder.size(), 0);
  if (n < 0) {
    return errno;
  }
  return n == static_cast<ssize_t>(holder.size()) ? 0 : ENOSPC;
}

}  // namespace

std::string prefixLockPath(const std::string& prefix) { return prefix + ".lock"; }

PrefixLock::~PrefixLock() { release(); }

std::string PrefixLock::take(const std::string& prefix) {
  release();
  const std::string path = prefixLockPath(prefix);
  const std::string start = programName() + ": cannot lock the output prefix " + prefix + ": ";
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    // No symbolic link is followed: the holder's name is never written
    // through one into another file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
      return start + "cannot open " + path + ": " + std::strerror(errno);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      const std::string problem =
          error == EWOULDBLOCK
              ? "another run writes its files there: " + path + " is held by " + holderOf(fd)
              : "cannot lock " + path + ": " + std::strerror(error);
      ::close(fd);
      return start + problem;
    }
    if (!isTheFileAt(fd, path)) {
      ::close(fd);
      continue;
    }
    if (const int error = writeHolder(fd); error != 0) {
      ::unlink(path.c_str());
      ::close(fd);
      return start + "cannot write " + path + ": " + std::strerror(error);
    }
    fd_ = fd;
    path_ = path;
    return "";
  }
  return start + path + " was removed and created again by other runs " +
         std::to_string(kOpenAttempts) + " times while this run took it";
}

void PrefixLock::release() {
  if (fd_ < 0) {
    return;
  }
  // Removed while still locked: a run that opened the file meanwhile finds
  // it gone from the name once it gets the lock, and opens the name again.
  ::unlink(path_.c_str());
  ::close(fd_);
  fd_ = -1;
  path_.clear();
}
