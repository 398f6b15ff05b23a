#pragma once

#include <vector>

namespace bench {

double median(std::vector<double> values);

// One row of the table: the figure, its floor measured in the same run, the
// ratio between them and whether it meets its target ratio (none when
// targetRatio is 0). A floor of 0
// prints the figure against an absolute limit instead (limit, unit).
void printRow(const char *name, double figure, double floor, double targetRatio, const char *unit);
void printLimitRow(const char *name, double figure, double limit, const char *unit);
// A figure printed for diagnosis, with neither floor nor target.
void printFigureRow(const char *name, double figure, const char *unit);

} // namespace bench
