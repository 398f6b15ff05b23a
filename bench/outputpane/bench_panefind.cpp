// Times the output pane's search over the output of `seq 1 15000000` (about
// 124 MB) with a marker word after its last line: a whole search for the
// marker next to `grep -c -F` (with -i when folded) over the same bytes in a
// file in the page cache, the same search in 4 MB slices,
// a whole scan for a word that is not there, and single steps on a dense hit.
#include "testfiles.h"

#include "panetext/panefind.h"
#include "panetext/panefindrun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// These constants set the size of the work. The text ends at this number, and wholeSearch and
// absentWord repeat each timing kRepeats times, an odd count, so their median is a measured middle
// value.
constexpr int kLastNumber = 15'000'000;
constexpr int kRepeats = 5;
constexpr qsizetype kSliceBytes = 4 * 1024 * 1024;
constexpr int kSteps = 1000;
const QByteArray kMarker = "ENDMARK";

// Wall-clock seconds. The work's return value is lost, so callers that need a result assign it to
// a captured variable.
double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Takes a copy, so sorting leaves the caller's order alone. The vector must not be empty. With an
// even count it gives the upper middle value: for 1000 steps, index 500, the 501st smallest.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

constexpr double kWholeSearchLimit = 0.05; // seconds

// Seconds grep takes to count the lines holding query in file, spawn included.
double grepSeconds(const QString &file, const QString &query, Qt::CaseSensitivity sensitivity)
{
    QStringList arguments{QStringLiteral("-c"), QStringLiteral("-F")};
    if (sensitivity == Qt::CaseInsensitive)
        arguments << QStringLiteral("-i");
    arguments << query << file;
    // The process is created and destroyed inside the timed work, so its whole life counts. A
    // failed or wrong grep only prints to stderr, and its time still enters the median.
    return secondsOf([&] {
        QProcess grep;
        grep.start(QStringLiteral("grep"), arguments);
        if (!grep.waitForFinished(-1) || grep.readAllStandardOutput().trimmed() != "1")
            std::fprintf(stderr, "grep did not find the marker once\n");
    });
}

void wholeSearch(const QByteArray &text, const QString &file, const QString &query, Qt::CaseSensitivity sensitivity,
                 double target)
{
    const panetext::PaneFind find(query, sensitivity);
    // The marker is followed by one newline, so it starts 7 + 1 = 8 bytes before the end of the
    // text.
    const qsizetype expected = text.size() - kMarker.size() - 1;
    std::vector<double> searches;
    std::vector<double> greps;
    bool right = true;
    for (int i = 0; i < kRepeats; ++i) {
        panetext::PaneMatch match;
        searches.push_back(secondsOf([&] { match = find.next(text, 0); }));
        // Search and grep alternate within a round, so a change in machine load touches both sides
        // of the ratio.
        greps.push_back(grepSeconds(file, query, sensitivity));
        right = right && match.start == expected;
    }
    const double search = median(searches);
    const double reference = median(greps);
    // Both limits must hold: a 0.04 s search beside a 0.06 s grep is under 0.05 s, but its ratio
    // of 0.67 misses a target of 0.5. A wrong match is reported separately from this verdict.
    const bool met = search <= kWholeSearchLimit && search / reference <= target;
    std::printf("whole search, %-6s \"%s\": %.4f s, grep -c %.4f s, ratio %.2f (targets <= %.2f s, <= %.1fx) %s%s\n",
                sensitivity == Qt::CaseSensitive ? "exact" : "folded", qPrintable(query), search, reference,
                search / reference, kWholeSearchLimit, target, met ? "met" : "MISSED", right ? "" : "  WRONG MATCH");

    std::vector<double> runs;
    double worstSlice = 0;
    for (int i = 0; i < kRepeats; ++i) {
        // A run keeps its own progress, so each round needs a new one, built outside the timing.
        panetext::PaneFindRun run(find, text, 0, panetext::PaneFindRun::Direction::Forward, panetext::PaneFindWrap::Around);
        runs.push_back(secondsOf([&] {
            bool finished = false;
            // The inner timer catches the slowest slice over all rounds, while the outer one adds
            // up the round, including the cost of the inner timing.
            while (!finished)
                worstSlice = std::max(worstSlice, secondsOf([&] { finished = run.advance(kSliceBytes); }));
        }));
        right = right && run.match().start == expected;
    }
    std::printf("  in 4 MB slices: %.4f s in all, slowest slice %.2f ms%s\n", median(runs), worstSlice * 1e3,
                right ? "" : "  WRONG MATCH");
}

// The query must not occur in the text, which holds digits, newlines and the marker; any valid
// match marks the result wrong.
void absentWord(const QByteArray &text, const QString &query)
{
    const panetext::PaneFind find(query);
    std::vector<double> forward;
    std::vector<double> backward;
    bool right = true;
    for (int i = 0; i < kRepeats; ++i) {
        panetext::PaneMatch after;
        panetext::PaneMatch before;
        forward.push_back(secondsOf([&] { after = find.next(text, 0); }));
        backward.push_back(secondsOf([&] { before = find.previous(text, text.size()); }));
        right = right && !after.isValid() && !before.isValid();
    }
    std::printf("absent word, folded \"%s\": forward %.4f s, backward %.4f s%s\n", qPrintable(query), median(forward),
                median(backward), right ? "" : "  WRONG MATCH");
}

void denseSteps(const QByteArray &text)
{
    const panetext::PaneFind find(QStringLiteral("1"));
    std::vector<double> nexts;
    std::vector<double> previouses;
    for (int i = 0; i < kSteps; ++i) {
        // Dividing first keeps each offset below the text size: with 123,888,905 bytes the stride
        // is 123,888 and the last offset 123,764,112.
        const qsizetype offset = text.size() / kSteps * i;
        nexts.push_back(secondsOf([&] { find.next(text, offset, panetext::PaneFindWrap::Around); }));
        previouses.push_back(secondsOf([&] { find.previous(text, offset, panetext::PaneFindWrap::Around); }));
    }
    const double worstNext = *std::max_element(nexts.begin(), nexts.end());
    const double worstPrevious = *std::max_element(previouses.begin(), previouses.end());
    std::printf("dense hit \"1\", %d steps from spread offsets: next median %.4f ms, worst %.4f ms; "
                "previous median %.4f ms, worst %.4f ms (target <= 1 ms) %s\n",
                kSteps, median(nexts) * 1e3, worstNext * 1e3, median(previouses) * 1e3, worstPrevious * 1e3,
                std::max(worstNext, worstPrevious) <= 1e-3 ? "met" : "MISSED");
}

} // namespace

int main()
{
    QByteArray text;
    // The marker comes last, so a forward search has to pass all the numbers first. wholeSearch
    // relies on the newline after it for the expected offset.
    const double made = secondsOf([&] { text = testfiles::seqOutput(kLastNumber) + kMarker + '\n'; });
    std::printf("text: %lld bytes, made in %.2f s\n", static_cast<long long>(text.size()), made);
    const QString file = QDir(QDir::tempPath()).filePath(QStringLiteral("panefind-seq.txt"));
    QFile written(file);
    if (!written.open(QIODevice::WriteOnly) || written.write(text) != text.size())
        return 1;
    // Closing flushes buffered bytes, so grep reads the complete file. The file must stay until
    // both wholeSearch calls are done; the later cases use only the text in memory.
    written.close();
    wholeSearch(text, file, QStringLiteral("endmark"), Qt::CaseInsensitive, 0.5);
    wholeSearch(text, file, QStringLiteral("ENDMARK"), Qt::CaseSensitive, 1.5);
    QFile::remove(file);
    absentWord(text, QStringLiteral("nowhere"));
    denseSteps(text);
    // Missed targets and wrong matches show only in the printed rows; the exit status stays 0.
    return 0;
}
