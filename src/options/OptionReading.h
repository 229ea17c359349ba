#pragma once

#include <functional>
#include <string>
#include <vector>

#include "options/OptionTable.h"
#include "options/Options.h"

// A program's command line: two positional arguments (the instance file and
// the output prefix) and options anywhere around and between them, each
// either "--name VALUE" or "--name=VALUE". Every rank reads the same words
// the same way; only rank 0 prints what comes of it.

enum class CommandRequest { Run, Help, Version };

// What a program was asked to do, with every setting.
struct Invocation {
  CommandRequest request = CommandRequest::Run;
  std::string instance;
  std::string prefix;
  Options options;
};

struct OptionReading {
  Invocation invocation;
  std::string error;  // empty when everything was understood

  bool ok() const { return error.empty(); }
};

// Whether a run may go without the two positional arguments (the pilot's
// run of its fixed instance).
enum class PositionalArguments { Required, Optional };

// The value of an environment variable, or null when it is unset.
using Environment = std::function<const char*(const char* name)>;
// This process's environment.
const char* processEnvironment(const char* name);

// Reads the settings of one run of `program`: the defaults, then the
// variables of `environment`, then the options file the words name, then
// the words after the program name; a later source overrides an earlier
// one. The first value that is not allowed, from any source, is the error.
OptionReading readOptions(const std::vector<std::string>& words, Program program,
                          PositionalArguments positionals = PositionalArguments::Required,
                          const Environment& environment = processEnvironment);

// The variable a program sets in the job it starts by itself, so that the
// processes of that job do not start one in turn. It is no option: the
// programs only test whether it is set.
inline constexpr const char* kRelaunchedVariable = "TARNWICK_RELAUNCHED";

// The lines of --help that list `program`'s options, from the table.
std::string optionsHelp(Program program);
