/*
 * Reduces samples to a median and prints aligned result rows to standard output. Each row is
 * flushed at once, so it shows while later measurements still run.
 */
#include "table.h"

#include <algorithm>
#include <cstdio>

namespace bench {

// Sorts its own copy, so the caller's order stays. An even count averages the middle two: 4, 1, 3,
// 2 gives 2.5.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printRow(const char *name, double figure, double floor, double targetRatio, const char *unit)
{
    // A floor of zero or less gives ratio 0 instead of a division by zero. With 30 against 20, the
    // ratio is 1.50.
    const double ratio = floor > 0 ? figure / floor : 0;
    if (targetRatio <= 0) {
        std::printf("%-44s %12.1f %-3s %12.1f %-3s %7.2fx  %-9s %s\n", name, figure, unit, floor, unit, ratio, "-",
                    "(no target)");
    } else {
        std::printf("%-44s %12.1f %-3s %12.1f %-3s %7.2fx  <= %.2fx  %s\n", name, figure, unit, floor, unit, ratio,
                    targetRatio, ratio <= targetRatio ? "met" : "MISSED");
    }
    std::fflush(stdout);
}

void printLimitRow(const char *name, double figure, double limit, const char *unit)
{
    std::printf("%-44s %12.1f %-3s %16s %8s  <= %.1f %s  %s\n", name, figure, unit, "-", "-", limit, unit,
                figure <= limit ? "met" : "MISSED");
    std::fflush(stdout);
}

void printFigureRow(const char *name, double figure, const char *unit)
{
    std::printf("%-44s %12.1f %-3s %16s %8s  %-9s %s\n", name, figure, unit, "-", "-", "-", "(diagnosis)");
    std::fflush(stdout);
}

} // namespace bench
