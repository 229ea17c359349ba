#include "result/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::string failure(const std::string& step, const std::string& path, int error) {
  return step + " " + path + ": " + std::strerror(error);
}

bool writeAll(int fd, const std::string& contents, int& error) {
  std::size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    written += static_cast<std::size_t>(n);
  }
  return true;
}

std::string directoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Empty on success, else what failed.
std::string syncDirectoryOf(const std::string& path) {
  const std::string directory = directoryOf(path);
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return failure("cannot open the directory", directory, errno);
  }
  const int synced = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  return synced == 0 ? "" : failure("cannot sync the directory", directory, error);
}

}  // namespace

std::string writeFileAtomically(const std::string& path, const std::string& contents,
                                FileSync sync) {
  const std::string temporary = path + ".part";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return failure("cannot create", temporary, errno);
  }
  int error = 0;
  bool written = writeAll(fd, contents, error);
  if (written && sync == FileSync::Durable && ::fsync(fd) != 0) {
    error = errno;
    written = false;
  }
  if (::close(fd) != 0 && written) {
    error = errno;
  }
  if (!written || error != 0) {
    std::remove(temporary.c_str());
    return failure("cannot write", temporary, error);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    std::remove(temporary.c_str());
    return failure("cannot rename " + temporary + " to", path, error);
  }
  return sync == FileSync::Durable ? syncDirectoryOf(path) : "";
}
