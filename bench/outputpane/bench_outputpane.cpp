// Times the output pane against QPlainTextEdit on the offscreen platform:
// bytes to first painted frame, scrolling, select all + copy, replacing with
// the empty text, and the memory kept and at peak. Run with an argument
// naming cases to run only those (seq150k seq1500k seq15m lines500 oneline
// japanese), and --no-plain to skip QPlainTextEdit.
#include "testfiles.h"

#include "pane/outputpane.h"
#include "panetext/panetext.h"
#include "codec/codepage.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>


#include <cstdio>
#include <functional>
#include <malloc.h>

namespace {

struct Case
{
    const char *name;
    // Called only once the case is chosen, so a skipped case never builds its text.
    std::function<QByteArray()> make;
    bool plainFinishesInTime; // QPlainTextEdit under 10 s, measured once
};

// Appends whole copies of line until total bytes are reached, so the result can overshoot by less
// than one line; the reserve covers that. line must not be empty, or the loop would never end.
QByteArray repeatedLines(qsizetype total, const QByteArray &line)
{
    QByteArray bytes;
    bytes.reserve(total + line.size());
    while (bytes.size() < total)
        bytes += line;
    return bytes;
}

QByteArray fiveHundredCharacterLines()
{
    QByteArray line;
    // One digit is added per turn, so the line stops at exactly 499 bytes; with the newline it is
    // 500, and 10,000,000 bytes make 20,000 lines.
    for (int i = 0; line.size() < 499; ++i)
        line += QByteArray::number(i % 10);
    return repeatedLines(10'000'000, line + '\n');
}

QByteArray oneLongLine()
{
    // The piece has 26 bytes and no newline, so 384,616 copies give a single line of 10,000,016
    // bytes.
    return repeatedLines(10'000'000, "{\"key\":\"value\",\"n\":12345},");
}

QByteArray mixedJapanese()
{
    return repeatedLines(10'000'000, "2024-06-11 12:00:00 ファイル /var/log/syslog を開けません (error 13)\n");
}

// Resident memory of the process, from /proc.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // The value follows a six-character label and is in kB: "VmRSS:   12345 kB" gives 12345 * 1024
    // = 12,641,280 bytes.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// The highest resident size since the last resetPeak(), or since the process started if that reset
// did not work; 0 if the status file cannot be read.
qint64 peakBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// Resets the peak so each case reports its own.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 sets VmHWM back to the current resident size. QFile buffers the write, so it
    // reaches the kernel when clear is destroyed on return.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void paintNow(QAbstractScrollArea &area)
{
    // repaint() paints before it returns; update() would only queue the work, and the timers would
    // miss it.
    area.viewport()->repaint();
}

// Times are in milliseconds; kept and peak are bytes above what the process held before the widget
// got the text.
struct Figures
{
    double firstFrame = 0;
    double scrollStep = 0;     // mean of single-line steps, each repainted
    double scrollToEnd = 0;
    double copyAll = 0;
    double replaceEmpty = 0;
    qint64 kept = 0;
    qint64 peak = 0;
};

// The steps build on each other: scrolling and copying need the text set first, and emptying the
// widget comes last.
template <typename Widget, typename SetText, typename SelectAllCopy>
Figures measure(Widget &widget, const QByteArray &bytes, SetText setText, SelectAllCopy selectAllCopy)
{
    Figures f;
    // Hands free heap pages back to the kernel; otherwise the widget could reuse pages left by
    // earlier work and its growth would not show.
    malloc_trim(0);
    const qint64 before = residentBytes();
    resetPeak();
    const qint64 peakBefore = residentBytes();
    QByteArray copy = bytes; // shared: the widget gets what a command would give it
    QElapsedTimer timer;
    timer.start();
    setText(widget, std::move(copy));
    paintNow(widget);
    f.firstFrame = ms(timer);
    // Trimmed again so that buffers already freed while setting the text do not count as kept.
    malloc_trim(0);
    f.kept = residentBytes() - before;

    QScrollBar *vertical = widget.verticalScrollBar();
    QScrollBar *horizontal = widget.horizontalScrollBar();
    const int steps = 50;
    timer.restart();
    for (int i = 0; i < steps; ++i) {
        // Text without a vertical range, such as one long line, is scrolled sideways by a quarter
        // page instead. setValue() clamps at the maximum, so later steps may repaint in place.
        if (vertical->maximum() > 0)
            vertical->setValue(vertical->value() + 1);
        else
            horizontal->setValue(horizontal->value() + horizontal->pageStep() / 4);
        paintNow(widget);
    }
    f.scrollStep = ms(timer) / steps;

    timer.restart();
    vertical->setValue(vertical->maximum());
    horizontal->setValue(horizontal->maximum());
    paintNow(widget);
    f.scrollToEnd = ms(timer);

    timer.restart();
    selectAllCopy(widget);
    // Whoever pastes reads the text; count that too.
    const qsizetype pasted = QGuiApplication::clipboard()->text().size();
    f.copyAll = ms(timer);
    if (pasted == 0 && !bytes.isEmpty())
        std::printf("  (copy gave nothing)\n");
    // Drops the copied text so it does not stay resident into the next measurement.
    QGuiApplication::clipboard()->clear();

    // The peak spans setting, scrolling, copying and pasting, but not the emptying below.
    f.peak = peakBytes() - peakBefore;
    timer.restart();
    setText(widget, QByteArray());
    paintNow(widget);
    f.replaceEmpty = ms(timer);
    return f;
}

void print(const char *who, const Figures &f, qsizetype size)
{
    // bytes stays alive outside the widget, so kept leaves it out and the ratio adds it back: 10
    // MB of text with 2 MB kept prints 1.20x.
    std::printf("  %-15s first frame %9.1f ms | scroll step %7.2f ms | to end %8.1f ms | "
                "select all+copy %8.1f ms | empty %7.1f ms | kept %7.1f MB (%.2fx) | peak %7.1f MB\n",
                who, f.firstFrame, f.scrollStep, f.scrollToEnd, f.copyAll, f.replaceEmpty, double(f.kept) / 1e6,
                size ? double(size + f.kept) / double(size) : 0.0, double(f.peak) / 1e6);
}

} // namespace

int main(int argc, char *argv[])
{
    // Must come before QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList only = app.arguments().mid(1);
    // removeAll() also takes the flag out of only, so --no-plain by itself still leaves the list
    // empty and runs every case.
    const bool plain = !only.removeAll(QStringLiteral("--no-plain"));

    const QList<Case> cases{
        {"seq150k", [] { return testfiles::seqOutput(150'000); }, true},
        {"seq1500k", [] { return testfiles::seqOutput(1'500'000); }, true},
        {"seq15m", [] { return testfiles::seqOutput(15'000'000); }, false},
        {"lines500", fiveHundredCharacterLines, true},
        {"oneline", oneLongLine, false},
        {"japanese", mixedJapanese, true},
    };
    for (const Case &c : cases) {
        if (!only.isEmpty() && !only.contains(QLatin1String(c.name)))
            continue;
        const QByteArray bytes = c.make();
        // A final newline counts as starting one more, empty line: lines500 prints 20,001.
        std::printf("%s: %.1f MB, %lld lines\n", c.name, double(bytes.size()) / 1e6,
                    static_cast<long long>(bytes.count('\n') + 1));
        {
            // Where the time to the first frame goes, without a widget.
            QElapsedTimer timer;
            timer.start();
            const bool valid = codec::isValidUtf8(bytes.constData(), bytes.size());
            const double validation = ms(timer);
            panetext::PaneText text;
            timer.restart();
            text.setUtf8(bytes);
            std::printf("  of which         validation %.1f ms%s, line table and widest line %.1f ms\n", validation,
                        valid ? "" : " (invalid)", ms(timer));
        }
        {
            pane::OutputPane pane;
            pane.resize(800, 600);
            pane.show();
            // Handles the events from show() now, so that they do not fall into the first-frame
            // time.
            QCoreApplication::processEvents();
            const Figures f = measure(
                pane, bytes, [](pane::OutputPane &w, QByteArray b) { w.setOutput(std::move(b), {}); },
                [](pane::OutputPane &w) {
                    w.selectAll();
                    w.copy();
                });
            print("OutputPane", f, bytes.size());
        }
        if (plain && c.plainFinishesInTime) {
            QPlainTextEdit edit;
            edit.setReadOnly(true);
            // Keeps long lines unfolded, so they need no wrapping layout and can scroll sideways.
            edit.setLineWrapMode(QPlainTextEdit::NoWrap);
            edit.resize(800, 600);
            edit.show();
            QCoreApplication::processEvents();
            // The conversion to UTF-16 falls inside the timed step, as QPlainTextEdit takes a
            // QString.
            const Figures f = measure(
                edit, bytes, [](QPlainTextEdit &w, QByteArray b) { w.setPlainText(QString::fromUtf8(b)); },
                [](QPlainTextEdit &w) {
                    w.selectAll();
                    w.copy();
                });
            print("QPlainTextEdit", f, bytes.size());
        } else if (plain) {
            std::printf("  %-15s not run: takes longer than 10 s\n", "QPlainTextEdit");
        }
    }
    return 0;
}
