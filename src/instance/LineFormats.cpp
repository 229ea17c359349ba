#include "instance/LineFormats.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <vector>

#include "graph/EdgeLists.h"

namespace {

// The words of one line.
std::vector<std::string> wordsOf(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// A decimal integer from 0 to `high`, the whole word.
bool count(const std::string& word, long long high, long long& value) {
  if (word.empty() || word[0] < '0' || word[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long long parsed = std::strtoll(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed > high) return false;
  value = parsed;
  return true;
}

bool number(const std::string& word) {
  char* end = nullptr;
  std::strtod(word.c_str(), &end);
  return !word.empty() && *end == '\0';
}

class LineReader {
 public:
  LineReader(std::istream& in, ParsedInstance& parsed, InstanceFormat format)
      : in_(in), parsed_(parsed), format_(format) {
    parsed_.format = format;
  }

  // The next line that is not a comment (a line starting with one of
  // `comments`, handed to `comment` when there is one); blank lines too when
  // `skipBlank`. False at the end.
  bool next(const std::string& comments, bool skipBlank, std::vector<std::string>& words,
            const std::function<void(const std::string&)>& comment = {}) {
    for (std::string line; std::getline(in_, line);) {
      ++line_;
      const std::size_t first = line.find_first_not_of(" \t\r");
      if (first != std::string::npos && comments.find(line[first]) != std::string::npos) {
        if (comment) comment(line);
        continue;
      }
      if (first == std::string::npos && skipBlank) continue;
      words = wordsOf(line);
      return true;
    }
    return false;
  }

  int line() const { return line_; }

  // Records the defect and returns false.
  bool fail(const std::string& what, bool atLine = true) {
    std::string names;
    for (const std::string& name : instanceFormatNames())
      names += (names.empty() ? "" : ", ") + name;
    parsed_.defect.kind = InstanceDefectKind::FormatLine;
    parsed_.defect.record = atLine ? line_ : 0;
    parsed_.defect.message = std::string("Problems reading input file (") +
                             instanceFormatName(format_) + ", " +
                             (atLine ? "line " + std::to_string(line_) + ": " : "") + what +
                             "; the formats read are " + names + ")";
    parsed_.edges.clear();
    return false;
  }

 private:
  std::istream& in_;
  ParsedInstance& parsed_;
  InstanceFormat format_;
  int line_ = 0;
};

bool finishCounts(ParsedInstance& parsed, LineReader& reader, long long n) {
  if (n > kMaxInstanceVertices) {
    return reader.fail(
        "number of vertices has to be at most " + std::to_string(kMaxInstanceVertices), false);
  }
  if (parsed.edges.size() > static_cast<std::size_t>(INT_MAX)) {
    return reader.fail("number of edges has to be at most " + std::to_string(INT_MAX), false);
  }
  parsed.n = static_cast<int>(n);
  parsed.m = static_cast<int>(parsed.edges.size());
  return true;
}

// The counts of a comment "# N vertices" or "# N vertices, M edges", as the
// writer puts it before the edges: without it the vertices above the largest
// endpoint would be lost.
struct CountsComment {
  long long n = -1;  // -1: none
  long long m = -1;  // -1: not given
  int line = 0;
};

bool readCountsComment(const std::string& line, CountsComment& counts) {
  const std::vector<std::string> words = wordsOf(line);
  long long n = 0;
  long long m = 0;
  if (words.size() < 3 || words[0] != "#" || !count(words[1], LLONG_MAX, n)) return false;
  if (words.size() == 3 && words[2] == "vertices") {
    counts.n = n;
    return true;
  }
  if (words.size() == 5 && words[2] == "vertices," && count(words[3], LLONG_MAX, m) &&
      words[4] == "edges") {
    counts.n = n;
    counts.m = m;
    return true;
  }
  return false;
}

}  // namespace

void parseEdgeList(std::istream& in, ParsedInstance& parsed) {
  LineReader reader(in, parsed, InstanceFormat::EdgeList);
  std::vector<std::pair<long long, long long>> pairs;
  long long largest = -1;
  bool zeroBased = false;
  CountsComment counts;
  // Only a counts comment before the first edge counts.
  const auto comment = [&](const std::string& line) {
    if (counts.n < 0 && pairs.empty() && readCountsComment(line, counts)) {
      counts.line = reader.line();
    }
  };
  for (std::vector<std::string> words; reader.next("#%", true, words, comment);) {
    long long u = 0;
    long long v = 0;
    if (words.size() < 2 || !count(words[0], kMaxInstanceVertices, u) ||
        !count(words[1], kMaxInstanceVertices, v)) {
      reader.fail("expected two vertex numbers from 0 to " + std::to_string(kMaxInstanceVertices));
      return;
    }
    zeroBased = zeroBased || u == 0 || v == 0;
    largest = std::max({largest, u, v});
    pairs.emplace_back(u, v);
  }
  const long long shift = zeroBased ? 1 : 0;
  const long long n = pairs.empty() ? 0 : largest + shift;
  if (counts.n >= 0 && counts.n < n) {
    reader.fail("line " + std::to_string(counts.line) + " says " + std::to_string(counts.n) +
                    " vertices, the edges reach vertex " + std::to_string(largest) +
                    (zeroBased ? " (numbered from 0)" : ""),
                false);
    return;
  }
  if (counts.m >= 0 && counts.m != static_cast<long long>(pairs.size())) {
    reader.fail("line " + std::to_string(counts.line) + " says " + std::to_string(counts.m) +
                    " edges, the file holds " + std::to_string(pairs.size()),
                false);
    return;
  }
  for (const auto& [u, v] : pairs) {
    if (u == v) ++parsed.loops;
    parsed.edges.push_back(
        {static_cast<int>(std::min(u, v) + shift), static_cast<int>(std::max(u, v) + shift)});
  }
  parsed.zeroBased = zeroBased;
  finishCounts(parsed, reader, std::max(n, counts.n));
}

void parseMetis(std::istream& in, ParsedInstance& parsed) {
  LineReader reader(in, parsed, InstanceFormat::Metis);
  std::vector<std::string> words;
  long long n = 0;
  long long m = 0;
  long long fmt = 0;
  long long ncon = 1;
  if (!reader.next("%", true, words) || words.size() < 2 || words.size() > 4 ||
      !count(words[0], kMaxInstanceVertices, n) || !count(words[1], INT_MAX, m) ||
      (words.size() > 2 && !count(words[2], 111, fmt)) ||
      (words.size() > 3 && !count(words[3], 1000, ncon))) {
    reader.fail("expected the header \"n m [fmt [ncon]]\"");
    return;
  }
  if (fmt != 0 && fmt != 1 && fmt != 10 && fmt != 11 && fmt != 100 && fmt != 101 && fmt != 110 &&
      fmt != 111) {
    reader.fail("fmt has to be of the digits 0 and 1");
    return;
  }
  // fmt's digits: vertex sizes (hundreds), vertex weights (tens), edge
  // weights (ones).
  const std::size_t lead = (fmt / 100 % 10) + (fmt / 10 % 10 == 1 ? ncon : 0);
  const std::size_t step = fmt % 10 == 1 ? 2 : 1;
  for (long long vertex = 1; vertex <= n; ++vertex) {
    if (!reader.next("%", false, words)) {
      reader.fail("expected the neighbours of vertex " + std::to_string(vertex) + " of " +
                      std::to_string(n) + ", found the end of the file",
                  false);
      return;
    }
    if (words.size() < lead || (words.size() - lead) % step != 0) {
      reader.fail("the neighbour list of vertex " + std::to_string(vertex) +
                  " does not fit the header's fmt");
      return;
    }
    if (fmt / 10 % 10 == 1) parsed.vertexWeights += ncon;
    for (std::size_t k = lead; k < words.size(); k += step) {
      long long neighbour = 0;
      if (!count(words[k], kMaxInstanceVertices, neighbour) || neighbour < 1 || neighbour > n ||
          (step == 2 && !number(words[k + 1]))) {
        reader.fail("neighbour of vertex " + std::to_string(vertex) + " has to be between 1 and " +
                    std::to_string(n));
        return;
      }
      if (neighbour > vertex) {
        parsed.edges.push_back({static_cast<int>(vertex), static_cast<int>(neighbour)});
      }
      if (neighbour == vertex) ++parsed.loops;
    }
  }
  if (static_cast<long long>(parsed.edges.size()) != m) {
    reader.fail("the header says " + std::to_string(m) + " edges, the lists hold " +
                    std::to_string(parsed.edges.size()),
                false);
    return;
  }
  finishCounts(parsed, reader, n);
}

void parseMatrixMarket(std::istream& in, ParsedInstance& parsed) {
  LineReader reader(in, parsed, InstanceFormat::MatrixMarket);
  std::vector<std::string> words;
  if (!reader.next("", true, words) || words.size() != 5 || words[0] != "%%MatrixMarket" ||
      words[1] != "matrix" || words[2] != "coordinate" ||
      (words[3] != "pattern" && words[3] != "integer" && words[3] != "real") ||
      (words[4] != "general" && words[4] != "symmetric")) {
    reader.fail(
        "expected \"%%MatrixMarket matrix coordinate pattern|integer|real general|symmetric\"");
    return;
  }
  const bool valued = words[3] != "pattern";
  long long rows = 0;
  long long columns = 0;
  long long entries = 0;
  if (!reader.next("%", true, words) || words.size() != 3 ||
      !count(words[0], kMaxInstanceVertices, rows) ||
      !count(words[1], kMaxInstanceVertices, columns) || !count(words[2], LLONG_MAX, entries)) {
    reader.fail("expected the size line \"rows columns entries\"");
    return;
  }
  if (rows != columns) {
    reader.fail("the matrix has to be square");
    return;
  }
  for (long long k = 1; k <= entries; ++k) {
    long long i = 0;
    long long j = 0;
    if (!reader.next("%", true, words)) {
      reader.fail(
          "expected " + std::to_string(entries) + " entries, found " + std::to_string(k - 1),
          false);
      return;
    }
    if (words.size() != (valued ? 3u : 2u) || !count(words[0], rows, i) ||
        !count(words[1], rows, j) || i < 1 || j < 1 || (valued && !number(words[2]))) {
      reader.fail("expected an entry \"i j" + std::string(valued ? " value" : "") +
                  "\" with i and j between 1 and " + std::to_string(rows));
      return;
    }
    if (i != j) parsed.edges.push_back({static_cast<int>(i), static_cast<int>(j)});
    if (i == j) ++parsed.loops;
  }
  parsed.edges = simpleEdges(std::move(parsed.edges));
  finishCounts(parsed, reader, rows);
}
