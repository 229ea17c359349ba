#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "instance/InstanceReader.h"

// The solver's command line: two positional arguments (the instance file and
// the output prefix) and options anywhere around and between them, each
// either "--name VALUE" or "--name=VALUE". Every rank parses the same words
// the same way; only rank 0 prints what comes of it.

enum class CommandRequest { Run, Help, Version };

struct CommandLine {
  CommandRequest request = CommandRequest::Run;
  std::string instance;
  std::string prefix;
  double timeLimitSeconds = 0.0;  // set to the default limit by the parser
  long long nodeLimit = 0;        // 0: none
  bool quiet = false;
  bool clique = false;
  std::optional<InstanceFormat> format;  // none: told from the file
  std::optional<std::uint64_t> seed;
  int processes = 0;  // 0: as many as this process may use cores
  // The switches of the environment that options set, as (name, value).
  std::vector<std::pair<std::string, std::string>> environment;
};

struct CommandLineParse {
  CommandLine line;
  std::string error;  // empty when the words were understood

  bool ok() const { return error.empty(); }
};

// Whether a run may go without the two positional arguments (the pilot's
// run of its fixed instance).
enum class PositionalArguments { Required, Optional };

// The words after the program name.
CommandLineParse parseCommandLine(const std::vector<std::string>& words,
                                  PositionalArguments positionals = PositionalArguments::Required);

// The first line of the usage, and the whole text of --help.
extern const char* const kUsageLine;
std::string helpText();

// Sets the environment switches of `line` in this process, so that the
// option and the variable of the same switch mean the same thing.
void applyEnvironmentSwitches(const CommandLine& line);
