#pragma once

#include <string>
#include <vector>

// True unless the environment variable `name` is set to "0": the switches
// that turn an addition off so that the plain behaviour can be reproduced.
bool switchedOnByEnvironment(const char* name);

// The number in (0, 1) that the environment variable `name` holds, or
// `fallback` when it is unset; false, with `error` saying why, when it holds
// anything else. The programs read it at start-up to refuse a bad value
// before the first node, and the code that uses it reads it again.
bool unitIntervalFromEnvironment(const char* name, double fallback, double& value,
                                 std::string& error);

// The index in `choices` of the word the environment variable `name` holds,
// or 0 (the first choice, the default) when it is unset; false, with `error`
// naming the variable and the choices, when it holds any other word.
bool choiceFromEnvironment(const char* name, const std::vector<const char*>& choices, int& index,
                           std::string& error);

// How the bundle master problem is solved: as a cone programme by the
// interior-point backend, cold every time (the default), or as the
// quadratic programme over simplices by a first-order method that starts
// from the run's previous solve.
enum class MasterSolver { InteriorPoint, FirstOrder };

// TARNWICK_MASTER_SOLVER: "interior-point" (also when unset) or
// "first-order"; false, with `error` naming the variable, for anything else.
bool masterSolverFromEnvironment(MasterSolver& solver, std::string& error);
