#pragma once

#include <string>

// A solver started without an MPI launcher (a workstation user typing
// `tarnwick graph.dat out/graph`) starts its job by itself: it replaces
// itself by `mpiexec -n N` running the same program with the same words.

// True when no MPI launcher (mpiexec, mpirun, srun with an MPI plugin)
// started this process, by the variables MPI launchers set for their ranks,
// and it was not started by its own relaunch either. A Slurm allocation alone
// (SLURM_PROCID in a batch script) is no launcher; one task of several that
// srun started without an MPI plugin counts as started by one, so that the
// tasks do not each start a job.
bool startedWithoutLauncher();

// The warning for a job of `processes` processes on `cores` usable cores,
// when there are more than a few per core; empty otherwise.
std::string crowdedCoresWarning(int processes, int cores);

// The number of cores this process may run on (its affinity mask).
int usableCores();

// Replaces this process by mpiexec running `argv` on `processes` processes
// (0: usableCores(), at least 2), with crowdedCoresWarning on standard error
// first when it has one, adding --oversubscribe when there are more
// processes than usable cores, --bind-to none when the affinity mask leaves
// out some of the machine's cores (so that the launcher's binding does not
// escape it), and Open MPI's root permission when running as root. Returns
// only when that fails, with the reason.
std::string relaunchThroughMpiexec(char** argv, int processes);

// What a program started without a launcher does with its command line:
// prints `refusal` on standard error and returns 1 when there is one, else
// prints `answer` (its help or version) on standard output and returns 0
// when there is one, else starts the job (relaunchThroughMpiexec) and
// returns 1 with a message labelled with the program's name only when that
// fails.
int answerOrStartJob(char** argv, const std::string& refusal, const std::string& answer,
                     int processes);
