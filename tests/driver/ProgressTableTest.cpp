/*
 * Drives a ProgressTable with made-up times and figures and compares the text it puts into a
 * string stream. The times are passed in as plain numbers, so no test has to wait. The tests cover
 * when a row is due, where headers and notes go, how numbers are rounded, and what is still
 * printed when the table is switched off.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "driver/ProgressTable.h"
#include "support/Fixtures.h"

namespace {

ProgressFigures at(double seconds) {
  ProgressFigures figures;
  figures.seconds = seconds;
  figures.incumbent = 10;
  figures.bestBound = 11.0;
  return figures;
}

TEST(ProgressTable, LineIsDueFiveSecondsAfterTheLastOne) {
  std::ostringstream out;
  ProgressTable table(out, true);
  EXPECT_TRUE(table.due(0.0));
  table.line(at(1.0), true);
  // The interval runs from the row at 1.0, so 5.9 is too early and exactly 6.0 is due. The row at
  // 6.0 moves the next one to 11.0.
  EXPECT_FALSE(table.due(5.9));
  EXPECT_TRUE(table.due(6.0));
  table.line(at(6.0), false);
  EXPECT_FALSE(table.due(10.5));
}

TEST(ProgressTable, HeaderBeforeLinesOneTwentyOneAndFortyOne) {
  std::ostringstream out;
  ProgressTable table(out, true);
  for (int i = 0; i < 40; ++i) {
    // Only the fourth row is passed true, which puts a star in its first column; hence the single
    // "\n*" expected below.
    table.line(at(5.0 * i), i == 3);
  }
  EXPECT_EQ(fixtures::occurrences(out.str(), "best bound"), 2);
  table.line(at(200.0), false);
  const std::string text = out.str();
  EXPECT_EQ(fixtures::occurrences(text, "best bound"), 3);
  EXPECT_EQ(fixtures::occurrences(text, "\n*"), 1);
  // value 10 against bound 11: the reports' relative gap, 2/21.
  EXPECT_NE(text.find("10      11.0000    9.52%\n"), std::string::npos) << text;
}

TEST(ProgressTable, TimesToAHundredthBoundsToFourDecimalsAndTheRootWhileItIsBounded) {
  std::ostringstream out;
  ProgressTable table(out, true);
  // Chosen to round up across a whole second: two decimals turn 43199.996 into 43200.00.
  ProgressFigures figures = at(43199.996);
  figures.bestBound = 12.14683;
  table.line(figures, false);
  figures.seconds = 35.25;
  figures.boundingRoot = true;
  table.line(figures, true);
  table.summary("TIME_LIMIT", 10, 12.14683, 7, 0.126);
  // The result line drops trailing zeros, so 10.0 appears as 10, whereas a row prints 11.0 as
  // 11.0000.
  table.summary("OPTIMAL", 10, 10.0, 7, 600.0);
  const std::string text = out.str();
  EXPECT_NE(text.find("\n  43200.00s "), std::string::npos) << text;
  EXPECT_NE(text.find(" 12.1468 "), std::string::npos) << text;
  EXPECT_NE(text.find("\n*    35.25s "), std::string::npos) << text;
  EXPECT_NE(text.find("10   bounding the root\n"), std::string::npos) << text;
  EXPECT_NE(text.find("result: TIME_LIMIT  value 10  best bound 12.1468  nodes 7  seconds 0.13\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("result: OPTIMAL  value 10  best bound 10  nodes 7  seconds 600.00\n"),
            std::string::npos)
      << text;
}

// A quiet run still says how it ended and what it proved.
TEST(ProgressTable, NotesUnderTheFirstHeaderOnlyWhileTheTableIsOn) {
  const std::string note = "symmetry: group order 2, 2 vertex orbits (0.00 s)";
  for (bool enabled : {true, false}) {
    std::ostringstream out;
    ProgressTable table(out, enabled);
    table.note(note);
    table.line(at(1.0), true);
    const std::string text = out.str();
    if (!enabled) {
      EXPECT_EQ(text, "");
      continue;
    }
    // One header, first; the note under it, then the row.
    EXPECT_EQ(fixtures::occurrences(text, "best bound"), 1) << text;
    const std::size_t header = text.find("best bound");
    const std::size_t noted = text.find(note + "\n");
    ASSERT_NE(noted, std::string::npos) << text;
    EXPECT_LT(header, noted);
    // The note's own newline must be directly followed by the starred row, so nothing may come
    // between them.
    EXPECT_EQ(text.find("\n*", noted), noted + note.size()) << text;
  }
}

TEST(ProgressTable, SwitchedOffItPrintsOnlyTheResultLine) {
  std::ostringstream out;
  ProgressTable table(out, false);
  EXPECT_FALSE(table.due(100.0));
  table.line(at(1.0), true);
  table.summary("OPTIMAL", 10, 10.0, 5, 1.0);
  EXPECT_EQ(out.str(), "result: OPTIMAL  value 10  best bound 10  nodes 5  seconds 1.00\n");
}

}  // namespace
