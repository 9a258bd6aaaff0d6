// The viewer's edit distance at the largest tables its two limits still
// compute: two unrelated texts whose whole length enters the table, through
// the bit-parallel routine with the limit, against the plain two-row table on
// the same texts in the same run. The figure is textbook time / fast time;
// the target is a floor (at least 10 times faster), and the two results must
// agree.
#include "bench.h"

#include "wlx/edit_distance.h"

#include <cmath>

namespace {

// A sample text of `length` units whose first and last units differ from
// those of the other text made with another `mark`, so nothing is trimmed.
std::wstring unrelatedText(int seed, size_t length, wchar_t mark) {
    std::wstring text = benchSampleText(seed, length);
    text.front() = mark;
    text.back() = mark;
    return text;
}

BenchResult compareWithTextbook(const char* name, size_t length, uint64_t limit, int rounds) {
    const std::wstring a = unrelatedText(1, length, L'A'), b = unrelatedText(2, length, L'B');
    std::vector<double> fastTimes, textbookTimes;
    bool equal = true, computed = true;
    uint32_t fastDistance = 0, textbookDistance = 0;
    for (int round = 0; round < rounds; ++round) {
        const double t0 = benchSeconds();
        const EditDistance fast = boundedEditDistance(a, b, limit);
        const double t1 = benchSeconds();
        textbookDistance = textbookEditDistance(a, b);
        const double t2 = benchSeconds();
        fastDistance = fast.distance;
        computed = computed && fast.computed;
        equal = equal && fast.computed && fast.distance == textbookDistance;
        fastTimes.push_back(t1 - t0);
        textbookTimes.push_back(t2 - t1);
    }
    const double fastTime = median(fastTimes), textbookTime = median(textbookTimes);
    benchDetail("two unrelated texts of %zu units, table %zu x %zu = %llu cells, limit %llu", length, length + 1,
                length + 1, static_cast<unsigned long long>((length + 1) * (length + 1)),
                static_cast<unsigned long long>(limit));
    benchDetail("bit-parallel %.3f ms (%s), textbook %.3f ms (medians of %d)", fastTime * 1000,
                computed ? "computed" : "NOT computed", textbookTime * 1000, rounds);
    benchDetail("distances: bit-parallel %u, textbook %u: %s", fastDistance, textbookDistance,
                equal ? "equal in every round" : "DIFFERENT");
    benchDetail("ratio textbook/bit-parallel, target at least 10");
    if (!equal || fastTime <= 0) return {name, std::nan(""), 10};
    return {name, textbookTime / fastTime, 10};
}

BenchResult saveDistanceFigure() {
    return compareWithTextbook("edit_distance_save", 7999, saveDistanceLimit, 5);
}
TINDRAL_BENCH("edit_distance_save", saveDistanceFigure);

BenchResult liveDistanceFigure() {
    return compareWithTextbook("edit_distance_live", 1999, liveDistanceLimit, 21);
}
TINDRAL_BENCH("edit_distance_live", liveDistanceFigure);

}  // namespace
