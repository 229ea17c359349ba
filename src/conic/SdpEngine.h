#pragma once

#include <string>

namespace conic {

// The engine that solves a model with a PSD block: CSDP's interior-point
// method, the first-order method, or for each model the one predicted to be
// cheaper (the default).
enum class SdpEngine { Csdp, FirstOrder, Auto };

// Reads an engine's name ("csdp", "first-order", "auto"); false, with a
// message, on any other.
bool parseSdpEngine(const std::string& name, SdpEngine& engine, std::string& message);

// The name parseSdpEngine reads for `engine`.
const char* sdpEngineName(SdpEngine engine);

}  // namespace conic
