#include "driver/Checkpoint.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>

#include "result/AtomicFile.h"

namespace {

const char* const kFormatWord = "tarnwick checkpoint format ";
const char* const kChecksumWord = "checksum ";

// splitmix64's finaliser: spreads every bit of the pair over the hash, so
// that the sum over the edges tells edge sets apart.
std::uint64_t mixed(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

std::string decimal(double value) {
  char text[40];
  std::snprintf(text, sizeof(text), "%.17g", value);
  return text;
}

void appendList(std::string& out, const std::vector<int>& values) {
  out += ' ' + std::to_string(values.size());
  for (const int v : values) out += ' ' + std::to_string(v);
}

// A parse error with the line it is on.
struct Malformed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The words of one line, read in order; every read checks what it gets.
class LineReader {
 public:
  LineReader(const std::string& line, int number, int n) : in_(line), number_(number), n_(n) {}

  void expectWord(const char* word) {
    std::string got;
    if (!(in_ >> got) || got != word) fail(std::string("expected '") + word + "'");
  }
  long long integer(long long low, long long high) {
    std::string word;
    if (!(in_ >> word)) fail("a number is missing");
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < low || value > high) fail("'" + word + "'");
    return value;
  }
  double finite() {
    std::string word;
    if (!(in_ >> word)) fail("a number is missing");
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    if (*end != '\0' || !std::isfinite(value)) fail("'" + word + "'");
    return value;
  }
  std::uint64_t hex() {
    std::string word;
    if (!(in_ >> word) || word.size() != 16) fail("a 16-digit hash is missing");
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(word.c_str(), &end, 16);
    if (errno != 0 || *end != '\0') fail("'" + word + "'");
    return value;
  }
  // A count, then that many distinct vertex numbers of the graph.
  std::vector<int> vertexList() {
    const long long count = integer(0, n_);
    std::vector<int> values;
    std::set<int> seen;
    for (long long i = 0; i < count; ++i) {
      const int v = static_cast<int>(integer(1, n_));
      if (!seen.insert(v).second) fail("vertex " + std::to_string(v) + " twice");
      values.push_back(v);
    }
    return values;
  }
  void end() {
    std::string extra;
    if (in_ >> extra) fail("'" + extra + "' after the end of the line");
  }
  [[noreturn]] void fail(const std::string& what) const {
    throw Malformed("line " + std::to_string(number_) + ": " + what);
  }

 private:
  std::istringstream in_;
  int number_;
  int n_;
};

class BodyReader {
 public:
  explicit BodyReader(const std::string& body) : in_(body) {}

  LineReader next(int n) {
    std::string line;
    if (!std::getline(in_, line)) {
      throw Malformed("line " + std::to_string(number_ + 1) + ": the file ends early");
    }
    return LineReader(line, ++number_, n);
  }
  bool atEnd() { return in_.peek() == std::char_traits<char>::eof(); }

 private:
  std::istringstream in_;
  int number_ = 0;
};

NodeDescription readNode(LineReader line) {
  NodeDescription node;
  line.expectWord("node");
  node.depth = static_cast<int>(line.integer(0, 1 << 30));
  node.constantTerm = static_cast<int>(line.integer(0, 1 << 30));
  node.watchSymmetry = line.integer(0, 1) == 1;
  node.upperBound = line.finite();
  node.vertices = line.vertexList();
  node.stableSet = line.vertexList();
  if (!std::is_sorted(node.stableSet.begin(), node.stableSet.end())) {
    line.fail("the fixed set is not in increasing order");
  }
  for (const int v : node.stableSet) {
    if (std::find(node.vertices.begin(), node.vertices.end(), v) != node.vertices.end()) {
      line.fail("vertex " + std::to_string(v) + " both fixed and free");
    }
  }
  line.end();
  return node;
}

Checkpoint readBody(const std::string& body) {
  BodyReader reader(body);
  Checkpoint checkpoint;
  reader.next(0).expectWord("tarnwick");  // the format line, checked before
  LineReader graph = reader.next(0);
  graph.expectWord("graph");
  checkpoint.graph.n = static_cast<int>(graph.integer(0, 1 << 30));
  checkpoint.graph.m = graph.integer(0, 1LL << 62);
  checkpoint.graph.edgeHash = graph.hex();
  graph.end();
  const int n = checkpoint.graph.n;
  LineReader clique = reader.next(n);
  clique.expectWord("clique");
  checkpoint.clique = clique.integer(0, 1) == 1;
  clique.end();
  LineReader created = reader.next(n);
  created.expectWord("created");
  checkpoint.nodesCreated = created.integer(0, 1LL << 62);
  created.end();
  LineReader pruned = reader.next(n);
  pruned.expectWord("pruned");
  checkpoint.nodesPruned = pruned.integer(0, 1LL << 62);
  pruned.end();
  LineReader seconds = reader.next(n);
  seconds.expectWord("seconds");
  checkpoint.elapsedSeconds = seconds.finite();
  if (checkpoint.elapsedSeconds < 0.0) seconds.fail("negative seconds");
  seconds.end();
  LineReader incumbent = reader.next(n);
  incumbent.expectWord("incumbent");
  checkpoint.incumbent = incumbent.vertexList();
  if (!std::is_sorted(checkpoint.incumbent.begin(), checkpoint.incumbent.end())) {
    incumbent.fail("the incumbent is not in increasing order");
  }
  incumbent.end();
  LineReader open = reader.next(n);
  open.expectWord("open");
  const long long count = open.integer(0, 1LL << 40);
  open.end();
  for (long long i = 0; i < count; ++i) {
    checkpoint.openNodes.push_back(readNode(reader.next(n)));
  }
  if (!reader.atEnd()) reader.next(n).fail("more lines than the open nodes");
  return checkpoint;
}

}  // namespace

GraphFingerprint fingerprintOf(int n, const std::vector<Edge>& edges) {
  GraphFingerprint fingerprint;
  fingerprint.n = n;
  fingerprint.m = static_cast<long long>(edges.size());
  for (const Edge& e : edges) {
    const auto low = static_cast<std::uint64_t>(std::min(e.vertex1, e.vertex2));
    const auto high = static_cast<std::uint64_t>(std::max(e.vertex1, e.vertex2));
    fingerprint.edgeHash += mixed((low << 32) | high);
  }
  return fingerprint;
}

bool operator==(const Checkpoint& a, const Checkpoint& b) {
  if (!(a.graph == b.graph) || a.clique != b.clique || a.nodesCreated != b.nodesCreated ||
      a.nodesPruned != b.nodesPruned || a.elapsedSeconds != b.elapsedSeconds ||
      a.incumbent != b.incumbent || a.openNodes.size() != b.openNodes.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.openNodes.size(); ++i) {
    const NodeDescription& x = a.openNodes[i];
    const NodeDescription& y = b.openNodes[i];
    if (x.vertices != y.vertices || x.upperBound != y.upperBound || x.depth != y.depth ||
        x.constantTerm != y.constantTerm || x.stableSet != y.stableSet ||
        x.watchSymmetry != y.watchSymmetry) {
      return false;
    }
  }
  return true;
}

std::string checkpointChecksum(const std::string& body) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (const char c : body) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ULL;
  }
  char text[20];
  std::snprintf(text, sizeof(text), "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string checkpointText(const Checkpoint& checkpoint) {
  char hash[20];
  std::snprintf(hash, sizeof(hash), "%016llx",
                static_cast<unsigned long long>(checkpoint.graph.edgeHash));
  std::string body = kFormatWord + std::to_string(kCheckpointFormat) + "\n";
  body += "graph " + std::to_string(checkpoint.graph.n) + " " + std::to_string(checkpoint.graph.m) +
          " " + hash + "\n";
  body += std::string("clique ") + (checkpoint.clique ? "1" : "0") + "\n";
  body += "created " + std::to_string(checkpoint.nodesCreated) + "\n";
  body += "pruned " + std::to_string(checkpoint.nodesPruned) + "\n";
  body += "seconds " + decimal(checkpoint.elapsedSeconds) + "\n";
  body += "incumbent";
  appendList(body, checkpoint.incumbent);
  body += "\nopen " + std::to_string(checkpoint.openNodes.size()) + "\n";
  for (const NodeDescription& node : checkpoint.openNodes) {
    body += "node " + std::to_string(node.depth) + " " + std::to_string(node.constantTerm) + " " +
            (node.watchSymmetry ? "1" : "0") + " " + decimal(node.upperBound);
    appendList(body, node.vertices);
    appendList(body, node.stableSet);
    body += "\n";
  }
  return body + kChecksumWord + checkpointChecksum(body) + "\n";
}

CheckpointReading parseCheckpoint(const std::string& text) {
  CheckpointReading reading;
  const std::size_t formatLength = std::strlen(kFormatWord);
  if (text.compare(0, formatLength, kFormatWord) != 0) {
    reading.problem = text.empty() ? "it is empty" : "it is no tarnwick checkpoint";
    return reading;
  }
  const std::size_t lineEnd = text.find('\n');
  const std::string version = text.substr(formatLength, lineEnd - formatLength);
  char* end = nullptr;
  const long format = std::strtol(version.c_str(), &end, 10);
  if (version.empty() || *end != '\0' || format < 1) {
    reading.problem = "its format line is damaged";
    return reading;
  }
  if (format > kCheckpointFormat) {
    reading.problem = "it is in format " + std::to_string(format) + ", newer than format " +
                      std::to_string(kCheckpointFormat) + ", the one this tarnwick reads";
    return reading;
  }
  const std::size_t at = text.rfind(std::string("\n") + kChecksumWord);
  if (at == std::string::npos || text.back() != '\n') {
    reading.problem = "it is truncated (no checksum at its end)";
    return reading;
  }
  const std::string body = text.substr(0, at + 1);
  const std::size_t sumStart = at + 1 + std::strlen(kChecksumWord);
  const std::string sum = text.substr(sumStart, text.size() - 1 - sumStart);
  if (sum != checkpointChecksum(body)) {
    reading.problem = "it is damaged (its checksum does not match its contents)";
    return reading;
  }
  try {
    reading.checkpoint = readBody(body);
  } catch (const Malformed& malformed) {
    reading.problem = std::string("it is damaged (") + malformed.what() + ")";
  }
  return reading;
}

CheckpointReading readCheckpointFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    CheckpointReading reading;
    reading.problem = std::string("it cannot be read (") + std::strerror(errno) + ")";
    return reading;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    CheckpointReading reading;
    reading.problem = "it cannot be read";
    return reading;
  }
  return parseCheckpoint(text);
}

std::string writeCheckpointFile(const std::string& path, const Checkpoint& checkpoint) {
  return writeFileAtomically(path, checkpointText(checkpoint), FileSync::Durable);
}
