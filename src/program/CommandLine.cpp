#include "program/CommandLine.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "run/RunClock.h"

namespace {

// An option that sets a switch of the environment: the option's name, the
// variable and the values it takes.
struct EnvironmentOption {
  const char* name;
  const char* variable;
  std::vector<std::string> values;
};

const std::vector<EnvironmentOption>& environmentOptions() {
  static const std::vector<EnvironmentOption> options = {
      {"--reduce", "TARNWICK_REDUCE", {"0", "1"}},
      {"--components", "TARNWICK_COMPONENTS", {"0", "1"}},
      {"--clique-cover", "TARNWICK_CLIQUE_COVER", {"0", "1"}},
      {"--ramp-up", "TARNWICK_RAMP_UP", {"0", "1"}},
      {"--local-child", "TARNWICK_LOCAL_CHILD", {"0", "1"}},
      {"--early-split", "TARNWICK_EARLY_SPLIT", {"0", "1"}},
      {"--idle-split", "TARNWICK_IDLE_SPLIT", {"0", "1"}},
      {"--local-search", "TARNWICK_LOCAL_SEARCH", {"0", "1"}},
      {"--sdp-engine", "TARNWICK_SDP_ENGINE", {"auto", "csdp", "first-order"}},
      {"--memory-check", "TARNWICK_MEMORY_CHECK", {"0", "1"}},
      {"--warm-start", "TARNWICK_WARM_START", {"0", "1"}},
  };
  return options;
}

std::string joined(const std::vector<std::string>& values, const char* separator) {
  std::string text;
  for (const std::string& value : values) {
    text += (text.empty() ? "" : separator) + value;
  }
  return text;
}

bool wholeNumber(const std::string& text, long long low, long long high, long long& value) {
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-')) {
    return false;
  }
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < low || parsed > high) return false;
  value = parsed;
  return true;
}

bool positiveSeconds(const std::string& text, double& value) {
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) {
    return false;
  }
  char* end = nullptr;
  const double parsed = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(parsed) || parsed <= 0.0) return false;
  value = parsed;
  return true;
}

class Parser {
 public:
  Parser(const std::vector<std::string>& words, PositionalArguments positionals)
      : words_(words), positionals_(positionals) {
    parse_.line.timeLimitSeconds = kTimeLimitSeconds;
  }

  CommandLineParse run() {
    std::vector<std::string> positional;
    bool optionsEnded = false;
    for (next_ = 0; next_ < words_.size() && parse_.ok();) {
      const std::string word = words_[next_++];
      if (optionsEnded || word.size() < 2 || word[0] != '-') {
        positional.push_back(word);
      } else if (word == "--") {
        optionsEnded = true;
      } else {
        option(word);
      }
    }
    if (parse_.ok() && parse_.line.request == CommandRequest::Run) {
      if (positional.empty() && positionals_ == PositionalArguments::Optional) {
        // No instance named: the caller's fixed instance, without files.
      } else if (positional.size() < 2) {
        parse_.error = "expected an instance file and an output prefix";
      } else {
        // Further positional arguments are ignored, as they always were.
        parse_.line.instance = positional[0];
        parse_.line.prefix = positional[1];
      }
    }
    return parse_;
  }

 private:
  void option(const std::string& word) {
    const std::size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    inlineValue_ = equals == std::string::npos
                       ? std::nullopt
                       : std::optional<std::string>(word.substr(equals + 1));
    CommandLine& line = parse_.line;
    if (name == "-h" || name == "--help") {
      flag(name);
      if (line.request == CommandRequest::Run) line.request = CommandRequest::Help;
    } else if (name == "--version") {
      flag(name);
      if (line.request == CommandRequest::Run) line.request = CommandRequest::Version;
    } else if (name == "--quiet") {
      flag(name);
      line.quiet = true;
    } else if (name == "--clique") {
      flag(name);
      line.clique = true;
    } else if (name == "--time-limit") {
      const std::optional<std::string> text = value(name);
      if (text && !positiveSeconds(*text, line.timeLimitSeconds)) {
        invalid(name, *text, "a positive number of seconds");
      }
    } else if (name == "--node-limit") {
      integer(name, 1, std::numeric_limits<int>::max(), line.nodeLimit, "a positive whole number");
    } else if (name == "--seed") {
      long long seed = 0;
      if (integer(name, 0, std::numeric_limits<long long>::max(), seed,
                  "a whole number from 0 on")) {
        line.seed = static_cast<std::uint64_t>(seed);
      }
    } else if (name == "-n" || name == "--processes") {
      long long processes = 0;
      if (integer(name, 2, 1 << 20, processes, "a whole number of at least 2")) {
        line.processes = static_cast<int>(processes);
      }
    } else if (name == "--format") {
      const std::optional<std::string> text = value(name);
      if (!text) return;
      if (*text == "auto") {
        line.format.reset();
      } else if (const std::optional<InstanceFormat> format = instanceFormatNamed(*text)) {
        line.format = format;
      } else {
        invalid(name, *text, "one of auto, " + joined(instanceFormatNames(), ", "));
      }
    } else {
      environmentOption(name);
    }
  }

  void environmentOption(const std::string& name) {
    for (const EnvironmentOption& option : environmentOptions()) {
      if (name != option.name) continue;
      const std::optional<std::string> text = value(name);
      if (!text) return;
      for (const std::string& allowed : option.values) {
        if (*text == allowed) {
          parse_.line.environment.emplace_back(option.variable, *text);
          return;
        }
      }
      invalid(name, *text, "one of " + joined(option.values, ", "));
      return;
    }
    parse_.error = "unknown option '" + name + "'";
  }

  void flag(const std::string& name) {
    if (inlineValue_) parse_.error = "option '" + name + "' takes no value";
  }

  // The option's value: after "=", or the next word.
  std::optional<std::string> value(const std::string& name) {
    if (inlineValue_) return inlineValue_;
    if (next_ < words_.size()) return words_[next_++];
    parse_.error = "option '" + name + "' needs a value";
    return std::nullopt;
  }

  bool integer(const std::string& name, long long low, long long high, long long& target,
               const std::string& expected) {
    const std::optional<std::string> text = value(name);
    if (!text) return false;
    if (!wholeNumber(*text, low, high, target)) {
      invalid(name, *text, expected);
      return false;
    }
    return true;
  }

  void invalid(const std::string& name, const std::string& text, const std::string& expected) {
    parse_.error = "option '" + name + "': '" + text + "' is not " + expected;
  }

  const std::vector<std::string>& words_;
  const PositionalArguments positionals_;
  std::size_t next_ = 0;
  std::optional<std::string> inlineValue_;
  CommandLineParse parse_;
};

}  // namespace

const char* const kUsageLine = "usage: tarnwick <instance file> <output prefix>";

CommandLineParse parseCommandLine(const std::vector<std::string>& words,
                                  PositionalArguments positionals) {
  return Parser(words, positionals).run();
}

std::string helpText() {
  std::string text =
      std::string(kUsageLine) + "\n\n" +
      "Finds a maximum stable set of the graph in the instance file exactly, as one\n"
      "MPI job: rank 0 is the master, every other rank a worker. Started without\n"
      "mpiexec it starts the job itself, one process per core it may use. Reports\n"
      "go to standard output and to files named by the output prefix; a progress\n"
      "table goes to standard error. SIGTERM or SIGINT stop the run with the best\n"
      "stable set so far in <prefix>_solve_interrupted.txt.\n\n"
      "  tarnwick graph.dat out/graph\n"
      "  mpiexec -n 8 tarnwick graph.dat out/graph --time-limit 3600\n\n"
      "Options, anywhere on the command line (--name VALUE or --name=VALUE):\n"
      "  --time-limit SECONDS  end the run after SECONDS (default 43200) with the\n"
      "                        best stable set and bound (status TIME_LIMIT)\n"
      "  --node-limit N        end the run the same way once N nodes are created\n"
      "                        (status NODE_LIMIT)\n"
      "  --quiet               no progress table (as TARNWICK_PROGRESS=0)\n"
      "  --clique              find a maximum clique: the stable sets of the\n"
      "                        complement graph, in the file's vertex numbers\n"
      "  --format FORMAT       the instance format: auto (the default), " +
      joined(instanceFormatNames(), ", ") +
      "\n"
      "  --seed N              seed of every random choice (rounding vectors, random\n"
      "                        branching, local search)\n"
      "  -n, --processes N     processes of a job started without mpiexec\n"
      "                        (default: the cores this process may use)\n";
  for (const EnvironmentOption& option : environmentOptions()) {
    const std::string head = std::string("  ") + option.name + "=" + joined(option.values, "|");
    text += head + std::string(head.size() < 24 ? 24 - head.size() : 1, ' ') + "as " +
            option.variable + " in the environment\n";
  }
  text +=
      "  -h, --help            this text\n"
      "  --version             the version\n";
  return text;
}

void applyEnvironmentSwitches(const CommandLine& line) {
  for (const auto& [variable, value] : line.environment) {
    setenv(variable.c_str(), value.c_str(), 1);
  }
  if (line.quiet) setenv("TARNWICK_PROGRESS", "0", 1);
}
