/*
 * Builds the graph on all words of k bits in which two words are joined when some received word
 * can come from both, so that a stable set is a code decodable without ambiguity. The family name
 * selects a channel, codingEdges turns the channel round into a list of senders for each received
 * word, and the pairs within each list become edges.
 */
#include "CodingGraph.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

#include "RudyFormat.h"
#include "graph/EdgeLists.h"

namespace {

constexpr int kMaxBits = 16;

// Word w without its bit i (bit 0 the lowest): one bit shorter.
unsigned deleteBit(unsigned w, int i) {
  // Deleting bit 1 of 1011 keeps the low part 1, moves the high part 10 down one place and gives
  // 101.
  const unsigned low = w & ((1u << i) - 1u);
  return ((w >> (i + 1)) << i) | low;
}

unsigned swapBits(unsigned w, int i, int j) {
  // Equal bits give 0 and leave the word as it is; if they differ, flipping both swaps them.
  const unsigned differ = ((w >> i) ^ (w >> j)) & 1u;
  return w ^ ((differ << i) | (differ << j));
}

// Every word a sent word w of k bits can be received as.
using Channel = std::function<void(unsigned w, int k, std::vector<unsigned>& received)>;

void oneDeletion(unsigned w, int k, std::vector<unsigned>& received) {
  for (int i = 0; i < k; ++i) received.push_back(deleteBit(w, i));
}

void twoDeletions(unsigned w, int k, std::vector<unsigned>& received) {
  for (int i = 0; i < k; ++i) {
    const unsigned once = deleteBit(w, i);
    for (int j = 0; j < k - 1; ++j) received.push_back(deleteBit(once, j));
  }
}

void transposition(unsigned w, int k, bool endAround, std::vector<unsigned>& received) {
  // The word may also arrive unchanged, unlike in the deletion channels, where a bit is always
  // lost.
  received.push_back(w);
  for (int i = 0; i + 1 < k; ++i) received.push_back(swapBits(w, i, i + 1));
  if (endAround) received.push_back(swapBits(w, k - 1, 0));
}

void zChannel(unsigned w, int k, std::vector<unsigned>& received) {
  received.push_back(w);
  for (int i = 0; i < k; ++i) {
    if ((w >> i) & 1u) received.push_back(w & ~(1u << i));
  }
}

Channel channelOf(const std::string& family) {
  if (family == "1dc") return oneDeletion;
  if (family == "2dc") return twoDeletions;
  if (family == "1tc")
    return [](unsigned w, int k, std::vector<unsigned>& r) { transposition(w, k, false, r); };
  if (family == "1et")
    return [](unsigned w, int k, std::vector<unsigned>& r) { transposition(w, k, true, r); };
  if (family == "1zc") return zChannel;
  throw std::invalid_argument("unknown coding family '" + family + "' (1dc, 2dc, 1tc, 1et or 1zc)");
}

}  // namespace

const std::vector<std::string>& codingFamilies() {
  static const std::vector<std::string> kFamilies{"1dc", "2dc", "1tc", "1et", "1zc"};
  return kFamilies;
}

std::vector<Edge> codingEdges(const std::string& family, int n) {
  const Channel channel = channelOf(family);
  int k = 0;
  while (k <= kMaxBits && (1 << k) < n) ++k;
  // For n = 100 the loop stops at k = 7, and 128 differs from 100. Beyond 65536 it stops at k =
  // 17, which is over the limit.
  if (n < 4 || k > kMaxBits || (1 << k) != n) {
    throw std::invalid_argument("n must be a power of two from 4 to 65536, got " +
                                std::to_string(n));
  }
  // Senders of every received word (deletions make it shorter, so a word of
  // k bits indexes them all).
  std::vector<std::vector<int>> senders(static_cast<std::size_t>(n));
  std::vector<unsigned> received;
  for (unsigned w = 0; w < static_cast<unsigned>(n); ++w) {
    received.clear();
    channel(w, k, received);
    std::sort(received.begin(), received.end());
    // Both deletions from 00 give 0; without this the sender would be listed twice and paired with
    // itself.
    received.erase(std::unique(received.begin(), received.end()), received.end());
    for (unsigned r : received) senders[r].push_back(static_cast<int>(w) + 1);
  }
  std::vector<Edge> edges;
  for (const std::vector<int>& group : senders) {
    // Words were entered in ascending order, so the first end is the smaller. A pair sharing
    // several received words is added once for each, which simpleEdges reduces to one edge.
    for (std::size_t a = 0; a < group.size(); ++a)
      for (std::size_t b = a + 1; b < group.size(); ++b) edges.push_back({group[a], group[b]});
  }
  return simpleEdges(std::move(edges));
}
