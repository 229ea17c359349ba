#include "instance/InstanceReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sstream>
#include <string>

#include "graph/EdgeLists.h"
#include "instance/LineFormats.h"

namespace {

using Kind = InstanceDefectKind;

constexpr int kEnd = std::char_traits<char>::eof();
// Magnitudes are capped here while digits are read: every larger number is
// out of range anyway, and the cap keeps the arithmetic from overflowing.
constexpr long long kSaturated = 1LL << 40;

bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int digitValue(int c, int radix) {
  int value = radix;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < radix ? value : -1;
}

// Character-level reading with the conversions of formatted input, so that a
// file is cut into numbers exactly as the C library's scanning would cut it.
class Scanner {
 public:
  explicit Scanner(std::istream& in) : buffer_(in.rdbuf()) {}

  int peek() { return buffer_ == nullptr ? kEnd : buffer_->sgetc(); }
  int get() {
    const int c = buffer_ == nullptr ? kEnd : buffer_->sbumpc();
    if (c == '\n') ++line_;
    return c;
  }
  int line() const { return line_; }
  bool atTokenEnd() { return peek() == kEnd || isSpace(peek()); }

  void skipSpace() {
    while (isSpace(peek())) get();
  }
  // Whitespace within the current line.
  void skipBlanks() {
    while (peek() != '\n' && isSpace(peek())) get();
  }
  void skipToken() {
    while (!atTokenEnd()) get();
  }
  void skipLine() {
    for (int c = get(); c != '\n' && c != kEnd; c = get()) {
    }
  }

  // An optional sign and digits at the current position; base 10, or 0 for
  // automatic base ("0x"/"0X" hexadecimal, a leading 0 octal). Consumes what
  // it reads and stops at the first character that cannot continue the
  // number. Fails when no digit was read.
  bool number(int base, long long& value) {
    bool negative = false;
    if (peek() == '+' || peek() == '-') negative = get() == '-';
    bool digits = false;
    int radix = 10;
    octal_ = OctalEffect::None;
    if (base == 0 && peek() == '0') {
      get();
      digits = true;
      radix = 8;
      if (peek() == 'x' || peek() == 'X') {
        get();
        radix = 16;
      }
    }
    long long magnitude = 0;
    long long decimal = 0;
    for (int d = digitValue(peek(), radix); d >= 0; d = digitValue(peek(), radix)) {
      get();
      digits = true;
      magnitude = std::min(magnitude * radix + d, kSaturated);
      decimal = std::min(decimal * 10 + d, kSaturated);
    }
    if (radix == 8 && (peek() == '8' || peek() == '9')) {
      octal_ = OctalEffect::Cut;
    } else if (radix == 8 && magnitude != decimal) {
      octal_ = OctalEffect::Value;
    }
    value = negative ? -magnitude : magnitude;
    return digits;
  }

  // What the leading 0 of the last number did, against reading it as the
  // decimal number its digits spell: nothing ("0", "007"), another value
  // ("010" is 8), or an end of the number before a digit 8 or 9 ("08" is 0,
  // then 8).
  enum class OctalEffect { None, Value, Cut };
  OctalEffect octalEffect() const { return octal_; }

 private:
  std::streambuf* buffer_;
  int line_ = 1;
  OctalEffect octal_ = OctalEffect::None;
};

// Which formats a file that starts with numbers but is not laid out as rudy
// can be: the reader does not guess among them.
const char* const kNameTheFormat =
    "; it may be rudy, an edge list or a METIS graph: name its format with --format rudy, "
    "--format edgelist or --format metis";

std::string messageFor(Kind kind, int record, int n) {
  const std::string k = std::to_string(record);
  switch (kind) {
    case Kind::None:
      return "";
    case Kind::VertexCountUnreadable:
      return "n";
    case Kind::VertexCountNegative:
      return "number of vertices has to be positive";
    case Kind::VertexCountTooLarge:
      return "number of vertices has to be at most " + std::to_string(kMaxInstanceVertices);
    case Kind::EdgeCountUnreadable:
      return "m";
    case Kind::EdgeCountNegative:
      return "number of edges has to be positive";
    case Kind::EdgeCountTooLarge:
      return "number of edges has to be at most " + std::to_string(INT_MAX);
    case Kind::ComplementTooLarge:
      return "the complement graph has more than " + std::to_string(INT_MAX) + " edges";
    case Kind::EdgeRecord:
      return "edges";
    case Kind::Vertex1Range:
      return "edge " + k + ": vertex1 has to be between 1 and " + std::to_string(n);
    case Kind::Vertex2Range:
      return "edge " + k + ": vertex2 has to be between 1 and " + std::to_string(n);
    case Kind::UnknownLine:
      return "line " + k + ": unknown line type";
    case Kind::SecondProblemLine:
      return "line " + k + ": second p line";
    case Kind::EdgeBeforeProblemLine:
      return "line " + k + ": e line before the p line";
    case Kind::FormatLine:
      return "";
    case Kind::TooManyEdges:
      return "edge " + k + ": more e lines than the " + std::to_string(n) + " of the p line";
    case Kind::NotRudyLayout:
      return "line " + k +
             ": not laid out as rudy, \"n m\" on the first line and one edge record \"u v "
             "w\" on each further line" +
             kNameTheFormat;
    case Kind::ContentAfterRecords:
      return "line " + k + ": content after the last of the " + std::to_string(n) +
             " edge records of the rudy header" + kNameTheFormat;
  }
  return "";
}

// Records the defect and returns false, so that callers can write
// `return fail(...)`. The lists stay filled only for a complete instance.
bool fail(ParsedInstance& parsed, Kind kind, int record = 0) {
  const int bound =
      kind == Kind::TooManyEdges || kind == Kind::ContentAfterRecords ? parsed.m : parsed.n;
  parsed.defect = {kind, record,
                   "Problems reading input file (" + messageFor(kind, record, bound) + ")"};
  parsed.edges.clear();
  return false;
}

// Reads n and m with the format's number reader, checking each as soon as it
// is read, so that the first defect in the file is the one reported.
template <class ReadNumber>
bool readCounts(ReadNumber readNumber, ParsedInstance& parsed) {
  long long n = 0;
  long long m = 0;
  if (!readNumber(n)) return fail(parsed, Kind::VertexCountUnreadable);
  if (n < 0) return fail(parsed, Kind::VertexCountNegative);
  if (n > kMaxInstanceVertices) return fail(parsed, Kind::VertexCountTooLarge);
  parsed.n = static_cast<int>(n);
  if (!readNumber(m)) return fail(parsed, Kind::EdgeCountUnreadable);
  if (m < 0) return fail(parsed, Kind::EdgeCountNegative);
  if (m > INT_MAX) return fail(parsed, Kind::EdgeCountTooLarge);
  parsed.m = static_cast<int>(m);
  return true;
}

bool addEdge(long long a, long long b, int record, ParsedInstance& parsed) {
  if (a < 1 || a > parsed.n) return fail(parsed, Kind::Vertex1Range, record);
  if (b < 1 || b > parsed.n) return fail(parsed, Kind::Vertex2Range, record);
  if (a == b) ++parsed.loops;
  parsed.edges.push_back({static_cast<int>(std::min(a, b)), static_cast<int>(std::max(a, b))});
  return true;
}

// Whether nothing but blanks is left on the current line.
bool lineEnds(Scanner& in) {
  in.skipBlanks();
  return in.peek() == '\n' || in.peek() == kEnd;
}

// Reads the counts and the m records. With `layoutChecked` (a file told from
// its content) the counts must be the whole first line and each record a
// line of its own; a record's own defects come before its layout's, so that
// a short or broken record reads as it does when the format is named.
// `octalLine` becomes the first line where a leading 0 changes what is read
// (0: none).
void parseRudy(Scanner& in, ParsedInstance& parsed, bool layoutChecked, int& octalLine) {
  auto decimal = [&in](long long& value) {
    in.skipSpace();
    return in.number(10, value);
  };
  // The weight's value is ignored: only a number cut short by its leading 0
  // changes what the endpoints of the records are.
  auto anyBase = [&in, &octalLine](long long& value, bool endpoint) {
    in.skipSpace();
    const bool read = in.number(0, value);
    const Scanner::OctalEffect effect = in.octalEffect();
    if (octalLine == 0 && (effect == Scanner::OctalEffect::Cut ||
                           (endpoint && effect == Scanner::OctalEffect::Value))) {
      octalLine = in.line();
    }
    return read;
  };
  const int firstLine = in.line();
  if (!readCounts(decimal, parsed)) return;
  if (layoutChecked && (in.line() != firstLine || !lineEnds(in))) {
    fail(parsed, Kind::NotRudyLayout, firstLine);
    return;
  }
  for (int k = 1; k <= parsed.m; ++k) {
    long long a = 0;
    long long b = 0;
    long long weight = 0;
    in.skipSpace();
    const int line = in.line();
    if (!anyBase(a, true) || !anyBase(b, true) || !anyBase(weight, false)) {
      fail(parsed, Kind::EdgeRecord, k);
      return;
    }
    if (layoutChecked && (in.line() != line || !lineEnds(in))) {
      fail(parsed, Kind::NotRudyLayout, line);
      return;
    }
    if (!addEdge(a, b, k, parsed)) return;
  }
}

constexpr int kBlankLine = ' ';

// The type of the next DIMACS line with its letter consumed: kEnd at the end
// of the input, kBlankLine for an empty line, 0 for a type word that is not
// a single character.
int dimacsLineType(Scanner& in) {
  in.skipBlanks();
  if (in.peek() == kEnd) return kEnd;
  if (in.peek() == '\n') return kBlankLine;
  const int type = in.get();
  return in.atTokenEnd() ? type : 0;
}

class DimacsReader {
 public:
  DimacsReader(Scanner& in, ParsedInstance& parsed) : in_(in), parsed_(parsed) {}

  void read(int firstType) {
    parsed_.format = InstanceFormat::Dimacs;
    for (int type = firstType; type != kEnd; type = dimacsLineType(in_)) {
      if (!line(type)) return;
      in_.skipLine();
    }
    if (!haveCounts_) {
      fail(parsed_, Kind::VertexCountUnreadable);
    } else if (edgeLines_ < parsed_.m) {
      fail(parsed_, Kind::EdgeRecord, edgeLines_ + 1);
    }
  }

 private:
  bool line(int type) {
    switch (type) {
      case 'n':
        ++parsed_.vertexWeights;
        return true;
      case 'c':
      case kBlankLine:
        return true;
      case 'p':
        return problemLine();
      case 'e':
        return edgeLine();
      default:
        return fail(parsed_, Kind::UnknownLine, in_.line());
    }
  }

  // A whole word of the line, read as a decimal number.
  bool number(long long& value) {
    in_.skipBlanks();
    return in_.number(10, value) && in_.atTokenEnd();
  }

  bool problemLine() {
    if (haveCounts_) return fail(parsed_, Kind::SecondProblemLine, in_.line());
    in_.skipBlanks();
    in_.skipToken();
    haveCounts_ = readCounts([this](long long& value) { return number(value); }, parsed_);
    return haveCounts_;
  }

  bool edgeLine() {
    if (!haveCounts_) return fail(parsed_, Kind::EdgeBeforeProblemLine, in_.line());
    if (edgeLines_ == parsed_.m) return fail(parsed_, Kind::TooManyEdges, edgeLines_ + 1);
    ++edgeLines_;
    long long a = 0;
    long long b = 0;
    if (!number(a) || !number(b)) return fail(parsed_, Kind::EdgeRecord, edgeLines_);
    return addEdge(a, b, edgeLines_, parsed_);
  }

  Scanner& in_;
  ParsedInstance& parsed_;
  bool haveCounts_ = false;
  int edgeLines_ = 0;
};

// How long a wait for input lasts before the stop is asked again.
constexpr int kPollMilliseconds = 100;

// The file's bytes through read(2), so that every failure is seen: a read
// error ends the input and is kept (the standard file buffer throws on one).
// The file is opened without blocking, so a FIFO that no one writes to does
// not hold up the open, and every read waits for input in short polls, so a
// stop is noticed while a FIFO or a pipe stays silent.
class FileInput : public std::streambuf {
 public:
  explicit FileInput(const std::function<bool()>& stopRequested) : stopRequested_(stopRequested) {}
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;
  ~FileInput() override {
    if (fd_ >= 0) ::close(fd_);
  }

  // False when the file cannot be opened or is a directory.
  bool open(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    return fd_ >= 0 && ::fstat(fd_, &info) == 0 && !S_ISDIR(info.st_mode);
  }
  bool stopped() {
    stopped_ = stopped_ || (stopRequested_ && stopRequested_());
    return stopped_;
  }
  // The system's words for a failed read; empty while none failed.
  const std::string& readError() const { return readError_; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    while (!stopped() && readError_.empty()) {
      // A FIFO without a writer yet is not ready: the poll waits for one.
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, kPollMilliseconds) == 0) continue;
      const ssize_t n = ::read(fd_, buffer_, sizeof(buffer_));
      if (n > 0) {
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(*gptr());
      }
      if (n == 0) return kEnd;
      if (errno != EINTR && errno != EAGAIN) readError_ = std::strerror(errno);
    }
    return kEnd;
  }

 private:
  std::function<bool()> stopRequested_;
  int fd_ = -1;
  bool stopped_ = false;
  std::string readError_;
  char buffer_[1 << 16];
};

InstanceFile fileProblem(InstanceFileStatus status, const std::string& what) {
  InstanceFile file;
  file.status = status;
  file.message = "Problems reading input file (" + what + ")";
  return file;
}

}  // namespace

const char* instanceFormatName(InstanceFormat format) {
  switch (format) {
    case InstanceFormat::Rudy:
      return "rudy";
    case InstanceFormat::Dimacs:
      return "dimacs";
    case InstanceFormat::EdgeList:
      return "edgelist";
    case InstanceFormat::Metis:
      return "metis";
    case InstanceFormat::MatrixMarket:
      return "mtx";
  }
  return "";
}

namespace {

constexpr InstanceFormat kFormats[] = {InstanceFormat::Rudy, InstanceFormat::Dimacs,
                                       InstanceFormat::EdgeList, InstanceFormat::Metis,
                                       InstanceFormat::MatrixMarket};

// The rest of the input from the scanner's position.
std::string restOf(Scanner& in) {
  std::string text;
  for (int c = in.get(); c != kEnd; c = in.get()) text += static_cast<char>(c);
  return text;
}

// A line format read from the rest of the input; with `format` unset the
// text says which: Matrix Market by its banner, METIS when a file that
// starts with "%" reads as METIS, an edge list otherwise.
ParsedInstance parseLineFormat(const std::string& text, std::optional<InstanceFormat> format) {
  const auto read = [&text](void (*parse)(std::istream&, ParsedInstance&)) {
    std::istringstream in(text);
    ParsedInstance parsed;
    parse(in, parsed);
    return parsed;
  };
  if (!format) {
    if (text.rfind("%%MatrixMarket", 0) == 0) {
      format = InstanceFormat::MatrixMarket;
    } else if (text[0] == '%') {
      ParsedInstance metis = read(parseMetis);
      if (metis.ok()) return metis;
      format = InstanceFormat::EdgeList;
    } else {
      format = InstanceFormat::EdgeList;
    }
  }
  if (format == InstanceFormat::Metis) return read(parseMetis);
  if (format == InstanceFormat::MatrixMarket) return read(parseMatrixMarket);
  return read(parseEdgeList);
}

std::string counted(long long count, const std::string& one, const std::string& many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// The warnings of what the file holds that the solver does not use, and of
// the numbering of a 0-based edge list.
void addUnusedContentWarnings(ParsedInstance& parsed) {
  if (parsed.loops > 0) {
    const bool matrix = parsed.format == InstanceFormat::MatrixMarket;
    parsed.warnings.push_back(
        (matrix ? counted(parsed.loops, "diagonal entry", "diagonal entries") + " (loops)"
                : counted(parsed.loops, "loop", "loops") + " (edges from a vertex to itself)") +
        " ignored: a vertex with a loop can be in a stable set");
  }
  if (parsed.vertexWeights > 0) {
    const bool dimacs = parsed.format == InstanceFormat::Dimacs;
    parsed.warnings.push_back(
        counted(parsed.vertexWeights, "vertex weight", "vertex weights") +
        (dimacs ? " (\"n\" lines)" : " (the METIS fmt's vertex weights)") +
        " ignored: the stable set found has the most vertices, whatever their weights");
  }
  if (parsed.zeroBased) {
    parsed.warnings.push_back(
        "the edge list numbers its vertices from 0; vertices are numbered from 1 in the "
        "output: vertex v of the file is v + 1");
  }
}

}  // namespace

std::vector<std::string> instanceFormatNames() {
  std::vector<std::string> names;
  for (InstanceFormat format : kFormats) names.push_back(instanceFormatName(format));
  return names;
}

std::optional<InstanceFormat> instanceFormatNamed(const std::string& name) {
  for (InstanceFormat format : kFormats) {
    if (name == instanceFormatName(format)) return format;
  }
  return std::nullopt;
}

ParsedInstance parseInstance(std::istream& in, std::optional<InstanceFormat> format) {
  Scanner scanner(in);
  ParsedInstance parsed;
  scanner.skipSpace();
  const int first = scanner.peek();
  const bool dimacsStart = first == 'c' || first == 'p';
  const bool lineStart = first == '#' || first == '%';
  if (format == InstanceFormat::Dimacs || (!format && dimacsStart)) {
    // The first line's type word; a rudy file whose vertex count starts
    // with a letter is no DIMACS file either.
    const int type = dimacsLineType(scanner);
    if (!format && type == 0) {
      fail(parsed, Kind::VertexCountUnreadable);
      return parsed;
    }
    DimacsReader(scanner, parsed).read(type == 0 ? '?' : type);
  } else if ((format && format != InstanceFormat::Rudy) || (!format && lineStart)) {
    parsed = parseLineFormat(restOf(scanner), format);
  } else {
    int octalLine = 0;
    parseRudy(scanner, parsed, !format, octalLine);
    if (parsed.ok()) {
      scanner.skipSpace();
      if (scanner.peek() != kEnd && !format) {
        fail(parsed, Kind::ContentAfterRecords, scanner.line());
      } else if (scanner.peek() != kEnd) {
        parsed.warnings.push_back(
            "the content from line " + std::to_string(scanner.line()) +
            " on follows the last of the " + std::to_string(parsed.m) +
            " edge records of the rudy header and is not read; for an edge list "
            "or a METIS graph give --format edgelist or --format metis");
      }
    }
    if (parsed.ok() && octalLine != 0) {
      parsed.warnings.push_back(
          "line " + std::to_string(octalLine) +
          ": a number of an edge record with a leading 0 is octal in rudy (010 is 8, and 08 is "
          "0 followed by 8), and this file's numbers are read so; write decimal numbers without "
          "leading zeros");
    }
  }
  if (parsed.ok()) {
    addUnusedContentWarnings(parsed);
    parsed.vertices.reserve(parsed.n);
    for (int i = 1; i <= parsed.n; ++i) parsed.vertices.push_back({i, i});
  }
  return parsed;
}

ParsedInstance parseInstance(const std::string& text, std::optional<InstanceFormat> format) {
  std::istringstream in(text);
  return parseInstance(in, format);
}

void complementInstance(ParsedInstance& parsed) {
  if (!parsed.ok()) return;
  const std::vector<Edge> simple = simpleEdges(std::move(parsed.edges));
  const long long count = complementEdgeCount(parsed.n, static_cast<long long>(simple.size()));
  if (count > INT_MAX) {
    fail(parsed, Kind::ComplementTooLarge);
    parsed.vertices.clear();
    return;
  }
  parsed.edges = complementEdges(parsed.n, simple);
  parsed.m = static_cast<int>(count);
}

InstanceFile readInstanceFile(const std::string& path, const std::function<bool()>& stopRequested,
                              const InstanceReading& reading) {
  FileInput input(stopRequested);
  if (!input.open(path)) {
    return fileProblem(InstanceFileStatus::CannotOpen, "cannot open " + path);
  }
  std::istream in(&input);
  InstanceFile file;
  file.parsed = parseInstance(in, reading.format);
  if (reading.complement) complementInstance(file.parsed);
  if (input.stopped()) return fileProblem(InstanceFileStatus::Stopped, "stopped");
  if (!input.readError().empty()) {
    return fileProblem(InstanceFileStatus::CannotRead,
                       "cannot read " + path + ": " + input.readError());
  }
  if (!file.parsed.ok()) {
    file.status = InstanceFileStatus::Defect;
    file.message = file.parsed.defect.message;
    file.fileLine = "Input file: " + path;
  }
  return file;
}
