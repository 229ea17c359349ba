#pragma once

// The program version, from the project version of the build.
const char* tarnwickVersion();
