#pragma once

// True unless the environment variable `name` is set to "0": the switches
// that turn an addition off so that the plain behaviour can be reproduced.
bool switchedOnByEnvironment(const char* name);
