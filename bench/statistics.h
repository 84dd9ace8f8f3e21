// The smallest of a benchmark's repetitions, reported beside Google
// Benchmark's mean and median (the machine is shared: the minimum is the run
// least disturbed by others). Header-only.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

inline double Min(const std::vector<double>& values) {
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

}  // namespace bench
