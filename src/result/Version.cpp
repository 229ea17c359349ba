#include "result/Version.h"

const char* tarnwickVersion() { return PROJECT_VERSION_TEXT; }
