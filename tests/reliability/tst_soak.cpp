// Soak: many lines through ExecuteCommandLine on a real Form1, a mix of
// output, no output, errors and cd. Afterwards no temporary file, no extra
// descriptor and no child process is left, and the resident memory has grown
// by less than 5 MB after a warm-up. 500 lines, 10,000 with QUORVEL_LONG=1.
#include "formfixture.h"
#include "longform.h"
#include "processcensus.h"
#include "testfiles.h"

#include "console/commandconsole.h"
#include "pane/outputpane.h"
#include "platform/drives.h"
#include "windows/form1.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QThreadPool>

namespace {

struct Step
{
    QString line;
    QString expected; // the pane afterwards; null: only "not empty"
};

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

    // Qt's raster engine fills large areas on worker threads of the global
    // thread pool, each with an event descriptor of its own, and keeps idle
    // workers for a while; they are Qt's cache, not the program's descriptors.
    static void settleQtWorkers() { QThreadPool::globalInstance()->waitForDone(); }

    // The i-th line of the mix and what the pane must show after it.
    Step step(int i, const QString &sub, const QString &work)
    {
        switch (i % 10) {
        case 0:
            return {QStringLiteral("echo line %1").arg(i), QStringLiteral("line %1\n").arg(i)};
        case 1:
            return {QStringLiteral("true"), QString(QLatin1String(""))};
        case 2:
            return {QStringLiteral("nosuchcommand_%1").arg(i), QString()};
        case 3:
            return {QStringLiteral("cd ") + sub, QString()};
        case 4:
            return {QStringLiteral("printf 'a\\nb\\n'; echo err >&2"), QStringLiteral("a\nb\nerr\n")};
        case 5:
            return {QStringLiteral("cd ") + work, QString()};
        case 6:
            return {QStringLiteral("echo \"unbalanced"), QString()};
        case 7:
            return {QStringLiteral("cd nosuch_%1").arg(i),
                    console::CommandFailureMessage(QStringLiteral("cd nosuch_%1").arg(i)) + QLatin1Char('\n')
                        + console::DirectoryRefusalReason(console::DirectoryRefusal::Missing)};
        case 8:
            return {QStringLiteral("exit 3"), QString(QLatin1String(""))};
        default:
            return {QStringLiteral("seq 1 200 | tail -n 1"), QStringLiteral("200\n")};
        }
    }

private Q_SLOTS:
    void soakLeavesNothingBehind()
    {
        const int lines = qMax(100, repetitions(500, 10000));
        const int warmUp = 100;
        FormFixture fixture({.privateTemporaryFolder = true});
        QVERIFY(fixture.isReady());
        const QString sub = QDir(fixture.workFolder()).filePath(QStringLiteral("sub"));
        QVERIFY(QDir().mkpath(sub));

        QStringList descriptors;
        qint64 residentAfterWarmUp = 0;
        for (int i = 0; i < lines; ++i) {
            if (i == warmUp) {
                settleQtWorkers();
                descriptors = census::openDescriptors();
                residentAfterWarmUp = census::residentBytes();
            }
            const Step s = step(i, sub, fixture.workFolder());
            const bool isDirectoryLine = s.line.startsWith(QLatin1String("cd ")) && !s.line.contains(QLatin1String("nosuch"));
            fixture.enter(s.line);
            if (!s.expected.isNull())
                QCOMPARE(fixture.form().Text2->text(), s.expected);
            else if (!isDirectoryLine)
                QVERIFY2(!fixture.form().Text2->text().isEmpty(), qPrintable(s.line));
            QCOMPARE(fixture.form().Combo1->currentText(), QString());
            if (isDirectoryLine)
                QCOMPARE(fixture.form().Label1->text(), platform::CurrentDirectory());
        }
        QCoreApplication::processEvents();
        settleQtWorkers();

        QCOMPARE(testfiles::entriesOf(fixture.temporaryFolder()), QStringList());
        const QStringList descriptorsNow = census::openDescriptors();
        QStringList extra;
        for (const QString &d : descriptorsNow) {
            if (!descriptors.contains(d))
                extra.append(d);
        }
        QVERIFY2(descriptorsNow.size() <= descriptors.size(), qPrintable(extra.join(QLatin1String(", "))));
        QCOMPARE(census::children(), QList<pid_t>());
        QVERIFY(census::hasNoChildToReap());
        const qint64 grown = census::residentBytes() - residentAfterWarmUp;
        qInfo("%d lines; resident memory grew by %lld KiB after %d lines of warm-up", lines,
              static_cast<long long>(grown / 1024), warmUp);
        // AddressSanitizer keeps freed memory in quarantine by design, and
        // ThreadSanitizer's shadow memory and access history grow with every
        // access, so the growth printed above is not judged under either;
        // leaks are AddressSanitizer's leak checker's to find.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        QVERIFY2(grown < 5 * 1024 * 1024, qPrintable(QString::number(grown)));
#endif
    }
};

QTEST_MAIN(TestSoak)
#include "tst_soak.moc"
