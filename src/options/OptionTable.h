#pragma once

#include <functional>
#include <string>
#include <vector>

#include "options/Options.h"

// The programs an option belongs to; a program refuses the others' options
// as unknown, so that a setting it would ignore is never taken silently.
enum class Program : unsigned { Tarnwick = 1, Pilot = 2 };

// What a record does besides setting a field.
enum class OptionRole { Setting, Help, Version, OptionsFile };

// One option: its names on the command line (the first also its name in an
// options file, without the dashes), the environment variable that sets it
// as well (nullptr for none), the word for its value in the help (empty
// for a flag, which takes none), the values it allows, said as the end of
// "'x' is not ...", one line of help, and the programs that take it.
struct OptionRecord {
  std::vector<std::string> names;
  const char* variable = nullptr;
  std::string valueName;
  std::string allowed;
  std::string help;
  unsigned programs = 0;
  OptionRole role = OptionRole::Setting;
  // Reads `text` into `options` (a flag gets "1"); false when `text` is no
  // allowed value.
  std::function<bool(const std::string& text, Options& options)> set;
  // The value of the field in `options`, as the option would be given.
  std::function<std::string(const Options& options)> show;

  bool isFlag() const { return valueName.empty(); }
  bool takenBy(Program program) const { return (programs & static_cast<unsigned>(program)) != 0; }
  const std::string& name() const { return names.front(); }
};

// Every option of every program, in the order of the help.
const std::vector<OptionRecord>& optionTable();

// The record named `name` ("--reduce", "-n") that `program` takes, or null.
const OptionRecord* findOption(const std::string& name, Program program);
