#pragma once

#include <string>

#include "result/PrefixLock.h"
#include "run/ExitStatus.h"

// The files a run writes beside its output prefix: checked before the run,
// cleared of an earlier run's results, and every write checked.

// Why no run can write its files under `prefix`: a directory that does not
// exist, is no directory or is not writable, or file names (the temporary
// ".part" names included) longer than the file system allows. Empty when
// nothing is in the way.
std::string outputPrefixProblem(const std::string& prefix);

// The files a run may write under its prefix beside the lock: the solver's
// reports, result, error and temporary-solution files, or the pilot's result
// file alone; each with its temporary ".part" name.
enum class RunFiles { Solver, ResultOnly };

// Why `instance` cannot be read by a run under `prefix`: it is one of the
// files that run removes or writes there (`files` and the lock; by name, or
// the same file by device and inode, as a hard or symbolic link), so the run
// would delete or overwrite its own input. Empty when it is none of them.
std::string instanceAmongOutput(const std::string& prefix, const std::string& instance,
                                RunFiles files);

// Removes every file an earlier run may have left under `prefix` (reports,
// result, error file, temporary-solution files, temporary ".part" names), so
// that none of them can be taken for this run's. Returns why one could not be
// removed; empty when all are gone.
std::string removeEarlierOutput(const std::string& prefix);

// Everything a run does with its prefix before it reads the instance, in
// order: the checks of outputPrefixProblem and instanceAmongOutput (before
// the lock is taken, since the lock file itself could be the instance),
// `lock` taken, then removeEarlierOutput (no file is removed before the lock
// is held, so a refused run leaves another run's files alone). Returns the
// first problem; empty once the lock is held and the prefix is clear.
std::string claimOutputPrefix(PrefixLock& lock, const std::string& prefix,
                              const std::string& instance, RunFiles files);

// Writes `contents` to `path` atomically. A failure is reported on standard
// error and the write tried once more; returns false when that fails too.
bool writeOutputFile(const std::string& path, const std::string& contents);
