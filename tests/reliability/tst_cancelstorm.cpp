// Cancel storm: `sleep 100` is started through Enter on a real Form1 and,
// once the sleep runs, ended the way the window ends it: Esc delivered to
// Combo1 while the command runs. Each cancel ends it within 1 s and leaves no
// process and no temporary file. 10 times, 100 with QUORVEL_LONG=1.
#include "formfixture.h"
#include "longform.h"
#include "processcensus.h"
#include "testfiles.h"

#include "pane/outputpane.h"
#include "console/commandrun.h"
#include "windows/form1.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

class TestCancelStorm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCancelEndsTheSleepAtOnce()
    {
        const int cancels = repetitions(10, 100);
        FormFixture fixture({.privateTemporaryFolder = true});
        QVERIFY(fixture.isReady());
        console::CommandRun &run = fixture.form().commandRun();

        qint64 slowest = 0;
        qint64 lingering = 0; // how long a killed sleep outlived the cancel
        for (int round = 0; round < cancels; ++round) {
            QList<pid_t> sleeps;
            QElapsedTimer sinceEscape;
            qint64 took = -1; // from Esc to the command's end, in microseconds
            // Once the command runs, look for the sleep in the interpreter's
            // session, then press Esc as a user would.
            QTimer look;
            look.setInterval(5);
            QObject::connect(&look, &QTimer::timeout, [&] {
                for (pid_t child : census::children()) {
                    sleeps = census::processesInSession(child, QStringLiteral("sleep"));
                    if (!sleeps.isEmpty())
                        break;
                }
                if (sleeps.isEmpty())
                    return;
                look.stop();
                sinceEscape.start();
                QTest::keyClick(fixture.form().Combo1, Qt::Key_Escape);
            });
            const QMetaObject::Connection started =
                QObject::connect(&run, &console::CommandRun::started, &look, qOverload<>(&QTimer::start));
            const QMetaObject::Connection finished = QObject::connect(&run, &console::CommandRun::finished, [&] {
                if (sinceEscape.isValid())
                    took = sinceEscape.nsecsElapsed() / 1000;
            });
            QTimer giveUp;
            giveUp.setSingleShot(true);
            QObject::connect(&giveUp, &QTimer::timeout, &run, &console::CommandRun::stop);
            giveUp.start(10000);

            fixture.enter(QStringLiteral("sleep 100"));
            QObject::disconnect(started);
            QObject::disconnect(finished);
            QVERIFY2(!sleeps.isEmpty(), qPrintable(QStringLiteral("round %1: the sleep never ran").arg(round)));
            QVERIFY2(took >= 0 && took < 1000000, qPrintable(QStringLiteral("round %1: %2 us").arg(round).arg(took)));
            slowest = qMax(slowest, took);

            // The sleep, killed, is gone within the same second.
            for (pid_t pid : sleeps) {
                const int left = int(qMax<qint64>(0, 1000 - took / 1000));
                QVERIFY2(census::endsWithin(pid, left),
                         qPrintable(QStringLiteral("round %1: sleep %2 runs on").arg(round).arg(pid)));
                lingering = qMax(lingering, sinceEscape.nsecsElapsed() / 1000 - took);
            }
            QCOMPARE(census::children(), QList<pid_t>());
            QCOMPARE(testfiles::entriesOf(fixture.temporaryFolder()), QStringList());
            QCOMPARE(fixture.form().Text2->text(), QString());
            QCOMPARE(fixture.form().Combo1->currentText(), QString());
        }
        QVERIFY(census::hasNoChildToReap());
        qInfo("%d cancels, the slowest returned %lld us after Esc; a killed sleep was gone at most %lld us later",
              cancels, static_cast<long long>(slowest), static_cast<long long>(lingering));
    }
};

QTEST_MAIN(TestCancelStorm)
#include "tst_cancelstorm.moc"
