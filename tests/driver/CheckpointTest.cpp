// The checkpoint file: what is written reads back the same, and a file that
// is damaged, cut short or of a newer format is refused, never half read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "driver/Checkpoint.h"

namespace {

// Builds one filled-in checkpoint and drives its text form through the writer and the parser. The
// round-trip tests compare what comes back, once in memory and once through a real file. The
// damage tests take the same text and spoil it bit by bit or cut it short, while the last test
// composes bodies by hand and signs them with a matching checksum, so that the parser's content
// checks have to answer. A reading holds either a checkpoint or a problem text, and the tests look
// at both sides.
Checkpoint sampleCheckpoint() {
  Checkpoint checkpoint;
  checkpoint.graph = fingerprintOf(7, {{1, 2}, {2, 3}, {3, 4}, {5, 6}, {6, 7}});
  checkpoint.clique = true;
  checkpoint.nodesCreated = 41;
  checkpoint.nodesPruned = 17;
  // Seventeen significant digits, the most a double needs to survive a trip through decimal text.
  checkpoint.elapsedSeconds = 1234.5678901234567;
  checkpoint.incumbent = {1, 3, 5, 7};
  NodeDescription first;
  first.vertices = {2, 4, 6};
  // A bound that no short decimal holds: it must read back bit for bit.
  first.upperBound = 4.0 + 1.0 / 3.0;
  first.depth = 3;
  first.constantTerm = 2;
  // Must share no vertex with first.vertices: the parser refuses a node whose vertex is both fixed
  // and free.
  first.stableSet = {1, 7};
  first.watchSymmetry = false;
  NodeDescription second;
  // Free vertices may stand in any order and must read back, unlike the incumbent, which is
  // refused unless it increases.
  second.vertices = {7, 1, 5, 3};
  // Just below 5: printed with six digits it would become 5 and no longer compare equal.
  second.upperBound = 4.999999999999999;
  second.depth = 1;
  second.watchSymmetry = true;
  checkpoint.openNodes = {first, second};
  return checkpoint;
}

TEST(Checkpoint, WhatIsWrittenReadsBackTheSame) {
  // The default checkpoint covers the other extreme, where nothing has been filled in.
  for (Checkpoint checkpoint : {sampleCheckpoint(), Checkpoint()}) {
    const CheckpointReading reading = parseCheckpoint(checkpointText(checkpoint));
    ASSERT_TRUE(reading.checkpoint) << reading.problem;
    EXPECT_TRUE(*reading.checkpoint == checkpoint);
    // Comparing the texts as well catches a difference that operator== might not look at.
    EXPECT_EQ(checkpointText(*reading.checkpoint), checkpointText(checkpoint));
  }
}

TEST(Checkpoint, TheFileRoundTripsAndLeavesNoTemporaryFile) {
  char directory[] = "/tmp/tarnwick-checkpoint-XXXXXX";
  // mkdtemp fills in the X's in place, so the name has to be a writable array.
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string path = std::string(directory) + "/run.ckpt";
  ASSERT_EQ(writeCheckpointFile(path, sampleCheckpoint()), "");
  const CheckpointReading reading = readCheckpointFile(path);
  ASSERT_TRUE(reading.checkpoint) << reading.problem;
  EXPECT_TRUE(*reading.checkpoint == sampleCheckpoint());
  EXPECT_NE(access((path + ".part").c_str(), F_OK), 0);
  EXPECT_NE(readCheckpointFile(path + ".missing").problem.find("cannot be read"),
            std::string::npos);
  // rmdir removes only an empty directory, so the file goes first.
  std::remove(path.c_str());
  rmdir(directory);
}

TEST(Checkpoint, TheFingerprintIgnoresTheOrderOfTheEdgesAndTellsGraphsApart) {
  const std::vector<Edge> edges = {{1, 2}, {2, 3}, {3, 4}, {1, 4}};
  const GraphFingerprint path = fingerprintOf(4, edges);
  // The same four edges in another order, three of them with their ends swapped.
  EXPECT_TRUE(fingerprintOf(4, {{4, 1}, {3, 2}, {1, 2}, {4, 3}}) == path);
  // One edge moved: same n and m, another graph.
  EXPECT_FALSE(fingerprintOf(4, {{1, 2}, {2, 3}, {3, 4}, {1, 3}}) == path);
  // The edges are unchanged here, so only the vertex count can tell the two apart.
  EXPECT_FALSE(fingerprintOf(5, edges) == path);
  EXPECT_EQ(path.m, 4);
}

// Any single flipped bit, anywhere in the file, is refused.
TEST(Checkpoint, EveryFlippedBitIsRefused) {
  const std::string text = checkpointText(sampleCheckpoint());
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::string damaged = text;
      damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
      const CheckpointReading reading = parseCheckpoint(damaged);
      EXPECT_FALSE(reading.checkpoint) << "byte " << at << " bit " << bit;
      EXPECT_FALSE(reading.problem.empty());
    }
  }
}

// A file cut anywhere is refused.
TEST(Checkpoint, EveryTruncationIsRefused) {
  const std::string text = checkpointText(sampleCheckpoint());
  // Runs from the empty text to the one that lacks just its final character; the full length is
  // left out because it is valid.
  for (std::size_t length = 0; length < text.size(); ++length) {
    const CheckpointReading reading = parseCheckpoint(text.substr(0, length));
    EXPECT_FALSE(reading.checkpoint) << length;
    EXPECT_FALSE(reading.problem.empty()) << length;
  }
}

// Files with a valid checksum and a body this version cannot take.
TEST(Checkpoint, ABodyItCannotTakeIsRefusedWithItsReason) {
  struct Case {
    std::string body;
    std::string reason;
  };
  const std::string head =
      "tarnwick checkpoint format 1\ngraph 3 1 0000000000000001\nclique 0\ncreated 3\n"
      "pruned 0\nseconds 1.5\n";
  const std::vector<Case> cases = {
      {"tarnwick checkpoint format 2\nwhatever\n", "newer than format 1"},
      {"tarnwick checkpoint format x\n", "format line is damaged"},
      {"some other file\n", "no tarnwick checkpoint"},
      {head + "incumbent 1 4\nopen 0\n", "line 7: '4'"},
      {head + "incumbent 1 2\nopen 1\nnode 1 1 1 2.5 2 1 1 0\n", "vertex 1 twice"},
      {head + "incumbent 1 2\nopen 1\nnode 1 1 1 nan 1 1 1 2\n", "'nan'"},
      {head + "incumbent 1 2\nopen 1\nnode 1 1 1 2 1 1 1 1\n", "both fixed and free"},
      {head + "incumbent 1 2\nopen 2\nnode 1 1 1 2 1 1 1 2\n", "ends early"},
      {head + "incumbent 2 3 1\nopen 0\n", "not in increasing order"},
      {head + "incumbent 0\nopen 0\nextra\n", "more lines"},
  };
  for (const Case& c : cases) {
    // The checksum is computed over exactly this body, so a refusal must come from the content and
    // not from the checksum.
    const std::string text = c.body + "checksum " + checkpointChecksum(c.body) + "\n";
    const CheckpointReading reading = parseCheckpoint(text);
    EXPECT_FALSE(reading.checkpoint) << c.body;
    EXPECT_NE(reading.problem.find(c.reason), std::string::npos) << reading.problem;
  }
}

}  // namespace
