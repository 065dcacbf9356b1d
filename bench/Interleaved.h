// Comparing two kinds of tick measured interleaved in one run (with and without recording,
// with and without publishing): tick times on a shared machine fall in heaps, so the figure
// is the mean of the middle 80 % of each kind, with a 95 % interval from the ticks of both
// kinds drawn again with replacement.
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

namespace bench {

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

inline double TrimmedMean(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t cut = v.size() / 10;
    double sum = 0;
    for (size_t i = cut; i < v.size() - cut; ++i) sum += v[i];
    return sum / static_cast<double>(v.size() - 2 * cut);
}

// How much more the ticks `with` take than those `without`, in per cent of the latter.
inline double ExtraPercent(const std::vector<double>& without, const std::vector<double>& with) {
    return (TrimmedMean(with) / TrimmedMean(without) - 1) * 100;
}

// The 95 % interval of ExtraPercent: {low, high}.
inline std::pair<double, double> ExtraPercentInterval(const std::vector<double>& without,
                                                      const std::vector<double>& with,
                                                      int rounds = 400) {
    std::mt19937 draw(7);
    std::vector<double> figures;
    std::vector<double> x(without.size()), y(with.size());
    for (int n = 0; n < rounds; ++n) {
        for (double& v : x) v = without[draw() % without.size()];
        for (double& v : y) v = with[draw() % with.size()];
        figures.push_back(ExtraPercent(x, y));
    }
    std::sort(figures.begin(), figures.end());
    const size_t last = figures.size() - 1;
    return {figures[last * 25 / 1000], figures[last * 975 / 1000]};
}

}  // namespace bench
