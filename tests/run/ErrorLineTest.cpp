// Several processes share one standard error, so every message must reach it
// as one write of the whole line: the text and its newline together.
#include <gtest/gtest.h>

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "run/ErrorLine.h"

namespace {

// Records each write that reaches the stream buffer.
class WriteLog : public std::streambuf {
 public:
  std::vector<std::string> writes;

 protected:
  std::streamsize xsputn(const char* text, std::streamsize count) override {
    writes.emplace_back(text, static_cast<std::size_t>(count));
    return count;
  }
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      writes.emplace_back(1, traits_type::to_char_type(c));
    }
    return c;
  }
};

TEST(ErrorLine, ReachesStandardErrorAsOneWriteWithTheTextUnchanged) {
  // The second text ends in a blank, which must stay.
  for (const std::string text :
       {"Problem solving SDP", "[ERROR] Oracle: size of y and sum(bI) do not match! "}) {
    WriteLog log;
    std::streambuf* const original = std::cerr.rdbuf(&log);
    writeErrorLine(text);
    std::cerr.rdbuf(original);
    EXPECT_EQ(log.writes, std::vector<std::string>{text + "\n"});
  }
}

}  // namespace
