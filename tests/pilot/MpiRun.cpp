/*
 * Forks a child that turns into mpiexec, with its output sent to two files in the job's folder,
 * while the parent polls it every 20 ms. The parent reads the files only once the child has been
 * reaped, so a job that was stopped still yields what it had written by then.
 */
#include "pilot/MpiRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace mpirun {

namespace {

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs in the forked child and leaves only through exec or _exit, so the child never returns into
// the caller's code. A failed chdir or exec shows up as exit status 127.
[[noreturn]] void execMpiexec(const std::string& program, int processes,
                              const std::filesystem::path& folder) {
  setpgid(0, 0);
  if (chdir(folder.c_str()) != 0) {
    _exit(127);
  }
  const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, STDOUT_FILENO);
  dup2(err, STDERR_FILENO);
  if (geteuid() == 0) {
    setenv("OMPI_ALLOW_RUN_AS_ROOT", "1", 1);
    setenv("OMPI_ALLOW_RUN_AS_ROOT_CONFIRM", "1", 1);
  }
  const std::string count = std::to_string(processes);
  execl(TARNWICK_MPIEXEC, TARNWICK_MPIEXEC, "--oversubscribe", "-n", count.c_str(), program.c_str(),
        static_cast<char*>(nullptr));
  _exit(127);
}

// mpiexec starts the ranks in process groups of their own, so it is asked to
// end them (SIGTERM, which it forwards) before its group is killed.
void stop(pid_t child, int& status) {
  kill(child, SIGTERM);
  // With a timeout of 60 seconds, a job that ignores SIGTERM is thus killed after about 70.
  const auto grace = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > grace) {
      kill(-child, SIGKILL);
      waitpid(child, &status, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // mpiexec is already reaped here; the negative pid reaches whatever is left in its group.
  kill(-child, SIGKILL);
}

}  // namespace

Result run(const std::string& program, int processes, const std::string& folder,
           int timeoutSeconds) {
  Result result;
  const pid_t child = fork();
  if (child == 0) {
    execMpiexec(program, processes, folder);
  }
  // Parent and child both set the group, so it exists whichever runs first; stop() signals it by
  // the child's pid.
  setpgid(child, child);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      stop(child, status);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A timeout or death by a signal leaves exitStatus at -1.
  if (!result.timedOut && WIFEXITED(status)) {
    result.exitStatus = WEXITSTATUS(status);
  }
  result.output = readFile(std::filesystem::path(folder) / "stdout.txt");
  result.errors = readFile(std::filesystem::path(folder) / "stderr.txt");
  return result;
}

}  // namespace mpirun
