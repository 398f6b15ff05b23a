// A real pane keeping the outputs of the last commands: whole texts swapped
// in and out, never copied; the budget shared with a command that prints;
// no step while it prints; a text set otherwise is no output.
#include "pane/outputpane.h"
#include "screen/commandoutput.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestKeptPane : public QObject
{
    Q_OBJECT

    std::unique_ptr<pane::OutputPane> m_pane;

    const panetext::KeptOutputs &kept() { return *m_pane->keptOutputs(); }

    void run(const QByteArray &output, const screen::OutputEnd &end = {})
    {
        m_pane->commandStarts(QString::fromUtf8(output.left(8)), QStringLiteral("/tmp"));
        m_pane->setOutput(output, end);
    }

private Q_SLOTS:
    void init()
    {
        m_pane = std::make_unique<pane::OutputPane>();
        m_pane->resize(400, 300);
        m_pane->show();
    }
    void cleanup() { m_pane.reset(); }

    // Stepping moves the texts themselves: the bytes shown are those kept.
    void noCopy()
    {
        m_pane->keepOutputs(qsizetype(1) << 30, 4);
        run(QByteArray(3 << 20, 'a'));
        const char *first = m_pane->paneText().bytes().constData();
        run(QByteArray(2 << 20, 'b'));
        const char *second = m_pane->paneText().bytes().constData();
        QVERIFY(m_pane->showOlderOutput());
        QCOMPARE(m_pane->paneText().bytes().constData(), first);
        QVERIFY(m_pane->showNewerOutput());
        QCOMPARE(m_pane->paneText().bytes().constData(), second);
        QVERIFY(!m_pane->showNewerOutput());
    }

    // What is kept and a command printing share the budget; the oldest go
    // as it grows, and it is kept once it ends.
    void budgetWhilePrinting()
    {
        // "x" * 600 costs 604, "y" * 300 costs 304.
        m_pane->keepOutputs(1000, 4);
        run(QByteArray(600, 'x'));
        run(QByteArray(300, 'y'));
        QCOMPARE(kept().count(), 2);
        QCOMPARE(kept().cost(), 908);
        m_pane->commandStarts(QStringLiteral("z"), QStringLiteral("/tmp"));
        m_pane->beginOutput();
        m_pane->appendOutput(QByteArray(200, 'z'));
        QVERIFY(!m_pane->showOlderOutput());
        QCOMPARE(kept().count(), 1);
        QCOMPARE(kept().record(0).line, QStringLiteral("yyyyyyyy"));
        m_pane->endOutput({false, 3, 0});
        QCOMPARE(kept().count(), 2);
        QCOMPARE(kept().cost(), 304 + 204);
        QCOMPARE(kept().record(1).line, QStringLiteral("z"));
        QCOMPARE(kept().record(1).end.exitStatus, 3);
        QVERIFY(m_pane->showOlderOutput());
        QCOMPARE(m_pane->utf8(), QByteArray(300, 'y'));
    }

    // A text set otherwise, or an output without a command started, is no output.
    void notKept_data()
    {
        QTest::addColumn<bool>("keeping");
        QTest::addColumn<bool>("started");
        QTest::newRow("no outputs kept") << false << true;
        QTest::newRow("no command started") << true << false;
    }
    void notKept()
    {
        QFETCH(bool, keeping);
        QFETCH(bool, started);
        if (keeping)
            m_pane->keepOutputs(1 << 20, 4);
        if (started)
            m_pane->commandStarts(QStringLiteral("echo"), QStringLiteral("/tmp"));
        m_pane->setOutput("output\n", {});
        m_pane->setText(QStringLiteral("a message"));
        QCOMPARE(m_pane->keptOutputs() ? kept().count() : 0, 0);
        QVERIFY(!m_pane->showOlderOutput());
        QCOMPARE(m_pane->text(), QStringLiteral("a message"));
    }

    // The signal that tells the window to show or hide its bar.
    void tellsWhatShows()
    {
        m_pane->keepOutputs(1 << 20, 4);
        QSignalSpy changed(m_pane.get(), &pane::OutputPane::shownOutputChanged);
        run("one\n");
        run("two\n");
        QCOMPARE(changed.count(), 2);
        QVERIFY(m_pane->showOlderOutput());
        QVERIFY(!m_pane->showsNewestOutput());
        QCOMPARE(changed.count(), 3);
        m_pane->showNewestOutput();
        QVERIFY(m_pane->showsNewestOutput());
        QCOMPARE(changed.count(), 4);
        QCOMPARE(m_pane->text(), QStringLiteral("two\n"));
    }
};

QTEST_MAIN(TestKeptPane)
#include "tst_keptpane.moc"
