#pragma once

#include <string>

// True unless the environment variable `name` is set to "0": the switches
// that turn an addition off so that the plain behaviour can be reproduced.
bool switchedOnByEnvironment(const char* name);

// The number in (0, 1) that the environment variable `name` holds, or
// `fallback` when it is unset; false, with `error` saying why, when it holds
// anything else. The programs read it at start-up to refuse a bad value
// before the first node, and the code that uses it reads it again.
bool unitIntervalFromEnvironment(const char* name, double fallback, double& value,
                                 std::string& error);
