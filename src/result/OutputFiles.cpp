#include "result/OutputFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "result/AtomicFile.h"
#include "result/PrefixLock.h"
#include "run/ProgramName.h"

namespace {

namespace fs = std::filesystem;

const char* const kPartSuffix = ".part";
const char* const kTemporarySolutionStem = "_solve_temp_";
// The fixed suffixes of every file a run writes.
const std::vector<std::string> kSuffixes = {"_solve_opt.txt",  "_solve_app.txt",
                                            "_start_info.txt", "_solve_interrupted.txt",
                                            "_result.json",    "_error.txt"};
// Room for the temporary-solution files of a whole run: one an hour.
const char* const kLongestTemporarySolution = "_solve_temp_9999.txt";

std::string directoryOf(const std::string& prefix) {
  const fs::path parent = fs::path(prefix).parent_path();
  return parent.empty() ? std::string(".") : parent.string();
}

std::string nameOf(const std::string& prefix) {
  const std::size_t slash = prefix.rfind('/');
  return slash == std::string::npos ? prefix : prefix.substr(slash + 1);
}

std::size_t longestSuffix() {
  std::size_t longest = std::strlen(kLongestTemporarySolution);
  for (const std::string& suffix : kSuffixes) {
    longest = std::max(longest, suffix.size());
  }
  return longest + std::strlen(kPartSuffix);
}

bool isTemporarySolutionName(const std::string& name, const std::string& stem) {
  if (name.compare(0, stem.size(), stem) != 0) {
    return false;
  }
  std::string rest = name.substr(stem.size());
  const std::string part = kPartSuffix;
  if (rest.size() > part.size() &&
      rest.compare(rest.size() - part.size(), part.size(), part) == 0) {
    rest.resize(rest.size() - part.size());
  }
  const std::string txt = ".txt";
  if (rest.size() <= txt.size() || rest.compare(rest.size() - txt.size(), txt.size(), txt) != 0) {
    return false;
  }
  rest.resize(rest.size() - txt.size());
  // The run numbers its files from 1, without leading zeros: "_solve_temp_07.txt" is
  // no file of a run and is left alone.
  return rest.front() != '0' &&
         std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string removed(const std::string& path) {
  if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
    return "";
  }
  return programName() + ": cannot remove " + path + " of an earlier run: " + std::strerror(errno);
}

// Every file of `files` a run may write under `prefix`, each with its
// temporary name: the reports and result first, then the temporary-solution
// files there are.
std::vector<std::string> runFilePaths(const std::string& prefix, RunFiles files) {
  std::vector<std::string> paths;
  for (const std::string& suffix : kSuffixes) {
    if (files == RunFiles::Solver || suffix == "_result.json") {
      paths.push_back(prefix + suffix);
      paths.push_back(prefix + suffix + kPartSuffix);
    }
  }
  if (files == RunFiles::Solver) {
    const std::string stem = nameOf(prefix) + kTemporarySolutionStem;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(directoryOf(prefix), error)) {
      if (isTemporarySolutionName(entry.path().filename().string(), stem)) {
        paths.push_back(entry.path().string());
      }
    }
  }
  return paths;
}

// The path as an absolute one without "." and "..", for a comparison of names.
std::string normalPath(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return (error ? fs::path(path) : absolute).lexically_normal().string();
}

}  // namespace

std::string instanceAmongOutput(const std::string& prefix, const std::string& instance,
                                RunFiles files) {
  struct stat input {};
  const bool inputExists = ::stat(instance.c_str(), &input) == 0;
  const std::string instanceName = normalPath(instance);
  const std::string start = programName() + ": the instance " + instance + " is ";
  const std::string end = "one of the files a run under the output prefix " + prefix +
                          " removes or writes; give another prefix";
  std::vector<std::string> paths = runFilePaths(prefix, files);
  paths.push_back(prefixLockPath(prefix));
  for (const std::string& path : paths) {
    if (normalPath(path) == instanceName) {
      return start + end;
    }
    struct stat output {};
    if (inputExists && ::stat(path.c_str(), &output) == 0 && output.st_dev == input.st_dev &&
        output.st_ino == input.st_ino) {
      return start + "the same file as " + path + ", " + end;
    }
  }
  return "";
}

std::string outputPrefixProblem(const std::string& prefix) {
  const std::string directory = directoryOf(prefix);
  const std::string start =
      programName() + ": cannot write the result files under " + prefix + ": ";
  struct stat info {};
  if (::stat(directory.c_str(), &info) != 0) {
    return start + "directory " + directory + ": " + std::strerror(errno);
  }
  if (!S_ISDIR(info.st_mode)) {
    return start + directory + " is not a directory";
  }
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    return start + "directory " + directory + " is not writable: " + std::strerror(errno);
  }
  const long nameMax = ::pathconf(directory.c_str(), _PC_NAME_MAX);
  const std::size_t nameLimit = nameMax > 0 ? static_cast<std::size_t>(nameMax) : 255;
  const std::size_t longestName = nameOf(prefix).size() + longestSuffix();
  if (longestName > nameLimit) {
    return start + "its file names would be up to " + std::to_string(longestName) +
           " bytes long, and " + directory + " allows " + std::to_string(nameLimit);
  }
  const std::size_t longestPath = prefix.size() + longestSuffix();
  if (longestPath >= PATH_MAX) {
    return start + "its paths would be up to " + std::to_string(longestPath) +
           " bytes long, and the system allows " + std::to_string(PATH_MAX - 1);
  }
  return "";
}

std::string claimOutputPrefix(PrefixLock& lock, const std::string& prefix,
                              const std::string& instance, RunFiles files) {
  std::string problem = outputPrefixProblem(prefix);
  if (problem.empty()) {
    problem = instanceAmongOutput(prefix, instance, files);
  }
  if (problem.empty()) {
    problem = lock.take(prefix);
  }
  if (problem.empty()) {
    problem = removeEarlierOutput(prefix);
  }
  return problem;
}

std::string removeEarlierOutput(const std::string& prefix) {
  for (const std::string& path : runFilePaths(prefix, RunFiles::Solver)) {
    if (std::string problem = removed(path); !problem.empty()) {
      return problem;
    }
  }
  return "";
}

bool writeOutputFile(const std::string& path, const std::string& contents) {
  for (int attempt = 1; attempt <= 2; ++attempt) {
    const std::string problem = writeFileAtomically(path, contents);
    if (problem.empty()) {
      return true;
    }
    std::cerr << programName() << ": " << problem
              << (attempt == 1 ? "; trying once more" : "; the file is not written") << std::endl;
  }
  return false;
}
