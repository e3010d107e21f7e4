#pragma once
// What the benchmarks that compare two sides share: each round runs both,
// the first side first in even rounds and second in odd ones, so that
// neither always meets the process as the other left it; each side's
// figures are kept per round, and their medians are what is compared.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

// The median of a run's rounds (0 for none).
inline double Median(std::vector<double> v) {
  if (v.empty())
    return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Round number round of the two sides a and b.
template <class A, class B>
void InTurn(size_t round, A&& a, B&& b) {
  if (round % 2 == 0) {
    a();
    b();
  } else {
    b();
    a();
  }
}

} // namespace bench
