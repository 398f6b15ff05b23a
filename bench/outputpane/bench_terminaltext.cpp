// Output read as a terminal shows it, against the same lines plain, and a
// progress line rewritten a million times. Run on the offscreen platform:
//   model   the pane's text model alone: the output set whole, and appended
//           in 64 KiB pieces as the live capture hands it over;
//   window  Enter on a real Form1 (`cat` of the output in a file) until the
//           pane has repainted, plain and coloured in turn, medians.
// Cases: 6 million lines with a colour and a reset each (as ls, compilers
// and loggers colour), the same lines with grep -n --color=always's dozen
// sequences (the model only: in the window they pass the output budget),
// and 1 million rewrites of one progress line. --quick takes a tenth of the
// lines and one window round.
#include "formfixture.h"
#include "procstat.h"
#include "table.h"

#include "pane/outputpane.h"
#include "panetext/panetext.h"
#include "windows/form1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

constexpr qsizetype kPiece = 64 * 1024;
constexpr double kMB = 1024.0 * 1024.0;

using LineMaker = std::function<void(QByteArray &, int)>;

QByteArray lines(int count, const LineMaker &make)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        make(bytes, i);
    return bytes;
}

// Short lines, so that 6 million of them, coloured, stay within the pane's
// budget for a command's output.
void plainLine(QByteArray &out, int i)
{
    out += "file.c:";
    out += QByteArray::number(i);
    out += ": unused\n";
}

void colouredLine(QByteArray &out, int i)
{
    out += "\x1b[1mfile.c:";
    out += QByteArray::number(i);
    out += ":\x1b[0m unused\n";
}

void grepLine(QByteArray &out, int i)
{
    out += "\x1b[35m\x1b[Kfile.c\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K\x1b[32m\x1b[K";
    out += QByteArray::number(i);
    out += "\x1b[m\x1b[K\x1b[36m\x1b[K:\x1b[m\x1b[K \x1b[01;31m\x1b[Kunused\x1b[m\x1b[K\n";
}

QByteArray progressLine(int rewrites)
{
    QByteArray bytes = "downloading\n";
    for (int i = 0; i < rewrites; ++i)
        bytes += "\r\x1b[32m" + QByteArray::number(i / (rewrites / 100)) + "%\x1b[0m " + QByteArray::number(i);
    return bytes + '\n';
}

double millisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return double(clock.nsecsElapsed()) / 1.0e6;
}

struct ModelFigures
{
    double whole = 0;
    double pieces = 0;
    qsizetype shownBytes = 0;
    qsizetype runs = 0;
    qsizetype runBytes = 0;
};

ModelFigures timeModel(const QByteArray &output)
{
    ModelFigures figures;
    std::vector<double> whole, pieces;
    for (int round = 0; round < 3; ++round) {
        panetext::PaneText text;
        // A copy, so that setting the text whole owns its bytes as the pane does.
        QByteArray copy = output;
        copy.detach();
        whole.push_back(millisecondsOf([&] { text.setUtf8(std::move(copy)); }));
        panetext::PaneText grown;
        pieces.push_back(millisecondsOf([&] {
            for (qsizetype at = 0; at < output.size(); at += kPiece)
                grown.append(QByteArrayView(output).sliced(at, std::min(kPiece, output.size() - at)));
        }));
        figures.shownBytes = grown.size();
        figures.runs = grown.styleRuns().count();
        figures.runBytes = grown.styleRuns().storedBytes();
    }
    figures.whole = bench::median(whole);
    figures.pieces = bench::median(pieces);
    return figures;
}

double enterAndPaint(windows::Form1 &form, const QString &line)
{
    form.Combo1->setEditText(line);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    return millisecondsOf([&] {
        QCoreApplication::sendEvent(form.Combo1, &press);
        WaitForCommand(form);
        form.Text2->viewport()->repaint();
    });
}

QString writeFile(const QString &folder, const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void printModelRows(const char *name, const ModelFigures &figures, const ModelFigures &plain, double target)
{
    bench::printRow((QByteArray(name) + ": model, set whole").constData(), figures.whole, plain.whole, target, "ms");
    bench::printRow((QByteArray(name) + ": model, 64 KiB pieces").constData(), figures.pieces, plain.pieces, target,
                    "ms");
}

} // namespace

int main(int argc, char *argv[])
{
    const bool quick = argc > 1 && std::strcmp(argv[1], "--quick") == 0;
    QApplication app(argc, argv);
    const int count = quick ? 600'000 : 6'000'000;
    const int rewrites = quick ? 100'000 : 1'000'000;
    const QByteArray plain = lines(count, plainLine);
    const QByteArray coloured = lines(count, colouredLine);
    const QByteArray grep = lines(count, grepLine);
    const QByteArray progress = progressLine(rewrites);
    std::printf("%d lines: plain %.1f MB, coloured %.1f MB, grep -n --color %.1f MB; progress line %d rewrites, %.1f MB\n",
                count, plain.size() / kMB, coloured.size() / kMB, grep.size() / kMB, rewrites, progress.size() / kMB);

    const ModelFigures plainModel = timeModel(plain);
    const ModelFigures colouredModel = timeModel(coloured);
    const ModelFigures grepModel = timeModel(grep);
    if (colouredModel.shownBytes != plainModel.shownBytes || grepModel.shownBytes != plainModel.shownBytes) {
        std::fprintf(stderr, "shown texts differ: %lld %lld %lld\n", static_cast<long long>(plainModel.shownBytes),
                     static_cast<long long>(colouredModel.shownBytes), static_cast<long long>(grepModel.shownBytes));
        return 1;
    }
    printModelRows("coloured lines vs plain", colouredModel, plainModel, 2.0);
    printModelRows("grep --color lines vs plain", grepModel, plainModel, 0);
    std::printf("  style runs: coloured %lld (%.1f MB), grep --color %lld (%.1f MB), plain %lld\n",
                static_cast<long long>(colouredModel.runs), colouredModel.runBytes / kMB,
                static_cast<long long>(grepModel.runs), grepModel.runBytes / kMB,
                static_cast<long long>(plainModel.runs));

    {
        panetext::PaneText text;
        const qint64 before = bench::residentBytes();
        const double oneByOne = millisecondsOf([&] {
            text.append("downloading\n");
            for (int i = 0; i < rewrites; ++i)
                text.append("\r\x1b[32m" + QByteArray::number(i / (rewrites / 100)) + "%\x1b[0m "
                            + QByteArray::number(i));
            text.append("\n");
        });
        const double grown = (bench::residentBytes() - before) / kMB;
        const ModelFigures progressModel = timeModel(progress);
        bench::printLimitRow("progress line: model, one append per rewrite", oneByOne, quick ? 200 : 2000, "ms");
        bench::printLimitRow("progress line: model, 64 KiB pieces", progressModel.pieces, quick ? 100 : 1000, "ms");
        bench::printLimitRow("progress line: shown text", double(text.size()), 64, "B");
        bench::printLimitRow("progress line: memory grown while rewritten", grown, 1, "MB");
    }

    FormFixture window;
    windows::Form1 &form = window.form();
    form.Text2->viewport()->repaint();
    const QString folder = window.workFolder();
    const QString cat = QStringLiteral("cat ");
    const QString plainFile = cat + writeFile(folder, QStringLiteral("plain.txt"), plain);
    const QString colouredFile = cat + writeFile(folder, QStringLiteral("coloured.txt"), coloured);
    const QString progressFile = cat + writeFile(folder, QStringLiteral("progress.txt"), progress);
    std::vector<double> plainTimes, colouredTimes, progressTimes;
    for (int round = 0; round < (quick ? 1 : 3); ++round) {
        plainTimes.push_back(enterAndPaint(form, plainFile));
        colouredTimes.push_back(enterAndPaint(form, colouredFile));
        if (form.Text2->utf8().size() != plainModel.shownBytes)
            qFatal("the window shows %lld bytes", static_cast<long long>(form.Text2->utf8().size()));
        progressTimes.push_back(enterAndPaint(form, progressFile));
    }
    bench::printRow("coloured lines vs plain: Enter->painted", bench::median(colouredTimes), bench::median(plainTimes),
                    2.0, "ms");
    bench::printLimitRow("progress line: Enter->painted", bench::median(progressTimes), quick ? 200 : 1000, "ms");
    bench::printLimitRow("progress line: shown text in the window", double(form.Text2->utf8().size()), 64, "B");
    return 0;
}
