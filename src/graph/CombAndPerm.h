#pragma once

#include <algorithm>
#include <iterator>

// In-place enumeration of the k-subsets of a sequence. The subset under
// inspection always occupies the first k slots; the enumerator permutes the
// sequence by swaps and rotations and never allocates.
namespace detail {

// Binds a visitor to the fixed range [first, mid): calling it hands that range
// to the visitor. Only the elements inside the range change between calls.
template <class BidirIter, class Function>
class bound_range {
 public:
  bound_range(Function f, BidirIter first, BidirIter mid) : f_(f), first_(first), mid_(mid) {}

  bool operator()() { return f_(first_, mid_); }

 private:
  Function f_;
  BidirIter first_;
  BidirIter mid_;
};

// Rotates the two ranges [first1, last1) of length len1 and [first2, last2) of
// length len2 as if they were one contiguous sequence: afterwards the slots,
// read A then B, hold the old contents of B followed by the old contents of A.
template <class BidirIter>
void rotate_discontinuous(BidirIter first1, BidirIter last1,
                          typename std::iterator_traits<BidirIter>::difference_type len1,
                          BidirIter first2, BidirIter last2,
                          typename std::iterator_traits<BidirIter>::difference_type len2) {
  if (len1 <= len2) {
    BidirIter middle2 = std::swap_ranges(first1, last1, first2);
    std::rotate(first2, middle2, last2);
    return;
  }
  BidirIter end2 = last2;
  while (first2 != end2) {
    std::iter_swap(--last1, --end2);
  }
  std::rotate(first1, last1, std::next(last1, len2));
}

// Visits the d1-subsets of the elements in [first1, last1) + [first2, last2),
// the first range holding the current subset. Returns true as soon as f
// accepts one; otherwise restores the initial order and returns false.
template <class BidirIter, class Function>
bool combine_discontinuous(BidirIter first1, BidirIter last1,
                           typename std::iterator_traits<BidirIter>::difference_type d1,
                           BidirIter first2, BidirIter last2,
                           typename std::iterator_traits<BidirIter>::difference_type d2,
                           Function& f,
                           typename std::iterator_traits<BidirIter>::difference_type d = 0) {
  if (d1 == 0 || d2 == 0) {
    return f();
  }
  if (d1 == 1) {
    for (BidirIter i2 = first2; i2 != last2; ++i2) {
      if (f()) {
        return true;
      }
      std::iter_swap(first1, i2);
    }
  } else {
    BidirIter f1p = std::next(first1);
    auto e = d2;
    for (BidirIter i2 = first2; i2 != last2; ++i2) {
      if (combine_discontinuous(f1p, last1, d1 - 1, i2, last2, e, f, d + 1)) {
        return true;
      }
      std::iter_swap(first1, i2);
      --e;
    }
  }
  if (f()) {
    return true;
  }
  if (d != 0) {
    rotate_discontinuous(first1, last1, d1, std::next(first2), last2, d2 - 1);
  } else {
    rotate_discontinuous(first1, last1, d1, first2, last2, d2);
  }
  return false;
}

}  // namespace detail
