// Times the output pane's search over the output of `seq 1 15000000` (about
// 124 MB) with a marker word after its last line: a whole search for the
// marker next to memmem over the same bytes, the same search in 4 MB slices,
// a whole scan for a word that is not there, and single steps on a dense hit.
#include "testfiles.h"

#include "panetext/panefind.h"
#include "panetext/panefindrun.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kLastNumber = 15'000'000;
constexpr int kRepeats = 5;
constexpr qsizetype kSliceBytes = 4 * 1024 * 1024;
constexpr int kSteps = 1000;
const QByteArray kMarker = "ENDMARK";

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void wholeSearch(const QByteArray &text, const QString &query, Qt::CaseSensitivity sensitivity, double target)
{
    const panetext::PaneFind find(query, sensitivity);
    const qsizetype expected = text.size() - kMarker.size() - 1;
    std::vector<double> searches;
    std::vector<double> memmems;
    bool right = true;
    for (int i = 0; i < kRepeats; ++i) {
        panetext::PaneMatch match;
        searches.push_back(secondsOf([&] { match = find.next(text, 0); }));
        const void *found = nullptr;
        memmems.push_back(secondsOf([&] { found = memmem(text.constData(), size_t(text.size()), kMarker.constData(), size_t(kMarker.size())); }));
        right = right && match.start == expected && static_cast<const char *>(found) - text.constData() == expected;
    }
    const double search = median(searches);
    const double reference = median(memmems);
    std::printf("whole search, %-6s \"%s\": %.4f s, memmem %.4f s, ratio %.2f (targets <= 0.15 s, <= %.1fx)%s\n",
                sensitivity == Qt::CaseSensitive ? "exact" : "folded", qPrintable(query), search, reference,
                search / reference, target, right ? "" : "  WRONG MATCH");

    std::vector<double> runs;
    double worstSlice = 0;
    for (int i = 0; i < kRepeats; ++i) {
        panetext::PaneFindRun run(find, text, 0, panetext::PaneFindRun::Direction::Forward, panetext::PaneFindWrap::Around);
        runs.push_back(secondsOf([&] {
            bool finished = false;
            while (!finished)
                worstSlice = std::max(worstSlice, secondsOf([&] { finished = run.advance(kSliceBytes); }));
        }));
        right = right && run.match().start == expected;
    }
    std::printf("  in 4 MB slices: %.4f s in all, slowest slice %.2f ms%s\n", median(runs), worstSlice * 1e3,
                right ? "" : "  WRONG MATCH");
}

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
        const qsizetype offset = text.size() / kSteps * i;
        nexts.push_back(secondsOf([&] { find.next(text, offset, panetext::PaneFindWrap::Around); }));
        previouses.push_back(secondsOf([&] { find.previous(text, offset, panetext::PaneFindWrap::Around); }));
    }
    std::printf("dense hit \"1\", %d steps from spread offsets: next median %.4f ms, worst %.4f ms; "
                "previous median %.4f ms, worst %.4f ms (target <= 1 ms)\n",
                kSteps, median(nexts) * 1e3, *std::max_element(nexts.begin(), nexts.end()) * 1e3,
                median(previouses) * 1e3, *std::max_element(previouses.begin(), previouses.end()) * 1e3);
}

} // namespace

int main()
{
    QByteArray text;
    const double made = secondsOf([&] { text = testfiles::seqOutput(kLastNumber) + kMarker + '\n'; });
    std::printf("text: %lld bytes, made in %.2f s\n", static_cast<long long>(text.size()), made);
    wholeSearch(text, QStringLiteral("endmark"), Qt::CaseInsensitive, 3.0);
    wholeSearch(text, QStringLiteral("ENDMARK"), Qt::CaseSensitive, 1.5);
    absentWord(text, QStringLiteral("nowhere"));
    denseSteps(text);
    return 0;
}
