#include "result/Version.h"

const char* tarnwickVersion() { return TARNWICK_VERSION; }
