// Fuzz target of the instance parser. Every input must give either a whole,
// consistent instance or a single defect with a message in the solver's
// style. Read as rudy by name, an input must moreover be cut into numbers
// exactly as the C library's formatted input cuts it: the reference below
// reads it that way. A file told from its content to be rudy reads the same,
// or is refused for its layout. Every input is also read in each format by
// name.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "instance/InstanceReader.h"

namespace {

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void checkConsistent(const ParsedInstance& parsed) {
  if (!parsed.ok()) {
    const std::string& message = parsed.defect.message;
    require(message.rfind("Problems reading input file (", 0) == 0 && message.back() == ')');
    require(parsed.vertices.empty() && parsed.edges.empty());
    return;
  }
  require(parsed.n >= 0 && parsed.n <= kMaxInstanceVertices && parsed.m >= 0);
  require(parsed.vertices.size() == static_cast<std::size_t>(parsed.n));
  require(parsed.edges.size() == static_cast<std::size_t>(parsed.m));
  for (int i = 0; i < parsed.n; ++i) {
    require(parsed.vertices[i].globalNumber == i + 1 && parsed.vertices[i].localNumber == i + 1);
  }
  for (const Edge& e : parsed.edges) {
    require(1 <= e.vertex1 && e.vertex1 <= e.vertex2 && e.vertex2 <= parsed.n);
  }
}

// Reads the next number from `file`; long conversions, so that a number
// beyond int is seen as such.
bool scan(std::FILE* file, const char* format, long& value) {
  return std::fscanf(file, format, &value) == 1;
}

// The rudy reading with the C library's formatted input on the bytes as a
// file: the defect message, or "" and the edges for a whole instance.
std::string referenceRudy(std::FILE* file, std::vector<Edge>& edges) {
  const std::string prefix = "Problems reading input file (";
  long n = 0;
  long m = 0;
  if (!scan(file, "%ld", n)) return prefix + "n)";
  if (n < 0) return prefix + "number of vertices has to be positive)";
  if (n > kMaxInstanceVertices) {
    return prefix + "number of vertices has to be at most " + std::to_string(kMaxInstanceVertices) +
           ")";
  }
  if (!scan(file, "%ld", m)) return prefix + "m)";
  if (m < 0) return prefix + "number of edges has to be positive)";
  if (m > 2147483647L) return prefix + "number of edges has to be at most 2147483647)";
  for (long k = 1; k <= m; ++k) {
    long a = 0;
    long b = 0;
    long weight = 0;
    if (!scan(file, "%li", a) || !scan(file, "%li", b) || !scan(file, "%li", weight)) {
      return prefix + "edges)";
    }
    for (const auto& [value, name] : {std::pair{a, "vertex1"}, std::pair{b, "vertex2"}}) {
      if (value < 1 || value > n) {
        return prefix + "edge " + std::to_string(k) + ": " + name + " has to be between 1 and " +
               std::to_string(n) + ")";
      }
    }
    edges.push_back({static_cast<int>(std::min(a, b)), static_cast<int>(std::max(a, b))});
  }
  return "";
}

void checkAgainstReference(const std::string& text, const ParsedInstance& parsed) {
  // fmemopen cannot open an empty buffer; an empty file reads like blanks.
  std::string bytes = text.empty() ? std::string(" ") : text;
  std::FILE* file = fmemopen(bytes.data(), bytes.size(), "r");
  require(file != nullptr);
  std::vector<Edge> edges;
  const std::string message = referenceRudy(file, edges);
  std::fclose(file);
  require(message == parsed.defect.message);
  if (!message.empty()) return;
  require(edges.size() == parsed.edges.size());
  for (std::size_t i = 0; i < edges.size(); ++i) {
    require(edges[i].vertex1 == parsed.edges[i].vertex1 &&
            edges[i].vertex2 == parsed.edges[i].vertex2);
  }
}

}  // namespace

// A rudy file told from its content: the reading of the named format, or a
// layout defect where that reading went on.
void checkTold(const ParsedInstance& told, const ParsedInstance& named) {
  const InstanceDefectKind kind = told.defect.kind;
  if (kind == InstanceDefectKind::NotRudyLayout ||
      kind == InstanceDefectKind::ContentAfterRecords) {
    require(named.ok() || named.defect.kind == InstanceDefectKind::EdgeRecord ||
            named.defect.kind == InstanceDefectKind::Vertex1Range ||
            named.defect.kind == InstanceDefectKind::Vertex2Range);
    return;
  }
  require(told.defect.message == named.defect.message);
  require(told.n == named.n && told.edges.size() == named.edges.size());
  for (std::size_t i = 0; i < told.edges.size(); ++i) {
    require(told.edges[i].vertex1 == named.edges[i].vertex1 &&
            told.edges[i].vertex2 == named.edges[i].vertex2);
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const ParsedInstance parsed = parseInstance(text);
  checkConsistent(parsed);
  const ParsedInstance rudy = parseInstance(text, InstanceFormat::Rudy);
  checkAgainstReference(text, rudy);
  if (parsed.format == InstanceFormat::Rudy) checkTold(parsed, rudy);
  // The same bytes read in every format by name.
  for (const std::string& name : instanceFormatNames()) {
    checkConsistent(parseInstance(text, instanceFormatNamed(name)));
  }
  return 0;
}
