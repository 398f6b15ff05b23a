// The exitStatus label of a real pane: its text, its place, and the room it
// leaves below the text.
#include "pane/exitstatuslabel.h"
#include "pane/outputpane.h"
#include "screen/commandoutput.h"

#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

QByteArray numberedLines(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "line " + QByteArray::number(i) + '\n';
    return bytes;
}

} // namespace

class TestExitStatus : public QObject
{
    Q_OBJECT

    std::unique_ptr<pane::OutputPane> m_pane;

    QLabel *label() { return m_pane->findChild<QLabel *>(QStringLiteral("exitStatus")); }
    int maximum() { return m_pane->verticalScrollBar()->maximum(); }
    int lineHeight() { return m_pane->characterRect(0).height(); }
    // The rows the label takes from the bottom of the text.
    int labelRows() { return (label()->height() + lineHeight() - 1) / lineHeight(); }
    int labelTop() { return m_pane->viewport()->mapFrom(m_pane.get(), label()->pos()).y(); }
    // The bottom of the last line, in the viewport.
    int lastLineBottom()
    {
        const panetext::PaneText &text = m_pane->paneText();
        return m_pane->characterRect(text.lineStart(text.lineCount() - 1)).bottom();
    }

private Q_SLOTS:
    void init()
    {
        m_pane = std::make_unique<pane::OutputPane>();
        m_pane->resize(337, 209);
        m_pane->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    }
    void cleanup() { m_pane.reset(); }

    void texts_data()
    {
        QTest::addColumn<screen::OutputEnd>("end");
        QTest::addColumn<QString>("text");
        QTest::newRow("status 0") << screen::OutputEnd{} << QString();
        QTest::newRow("status 3") << screen::OutputEnd{.exitStatus = 3} << QStringLiteral("終了コード 3");
        QTest::newRow("status 255") << screen::OutputEnd{.exitStatus = 255} << QStringLiteral("終了コード 255");
        QTest::newRow("signal") << screen::OutputEnd{.signal = 15} << QStringLiteral("シグナル 15 で終了");
        QTest::newRow("Esc") << screen::OutputEnd{.endedEarly = true} << QStringLiteral("中断しました");
        QTest::newRow("Esc before a signal") << screen::OutputEnd{.endedEarly = true, .signal = 15}
                                             << QStringLiteral("中断しました");
    }
    // Set whole or appended, the label reads the same, its accessible name
    // its text, over the bottom right corner of the text.
    void texts()
    {
        QFETCH(screen::OutputEnd, end);
        QFETCH(QString, text);
        QCOMPARE(pane::ExitStatusText(end), text);
        for (const bool appended : {false, true}) {
            if (appended) {
                m_pane->beginOutput();
                m_pane->appendOutput("some\n");
                QVERIFY(!label()->isVisible());
                m_pane->endOutput(end);
            } else {
                m_pane->setOutput("some\n", end);
            }
            QCOMPARE(label()->isVisible(), !text.isEmpty());
            QCOMPARE(label()->text(), text);
            if (text.isEmpty())
                continue;
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label());
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), text);
            QCOMPARE(label()->geometry().bottomRight(), m_pane->viewport()->geometry().bottomRight());
        }
    }

    void nextTextHidesIt()
    {
        m_pane->setOutput("some\n", {.exitStatus = 3});
        QVERIFY(label()->isVisible());
        m_pane->setText(QStringLiteral("a message"));
        QVERIFY(!label()->isVisible());
        m_pane->setOutput("some\n", {.exitStatus = 3});
        m_pane->clearExitStatus();
        QVERIFY(!label()->isVisible());
        QCOMPARE(m_pane->text(), QStringLiteral("some\n"));
    }

    // A text set whole stays at its top; scrolled to its end, the last line
    // stands above the label; without the label the room goes.
    void roomForTheLastLine()
    {
        const QByteArray text = numberedLines(1000);
        m_pane->setOutput(text, {});
        const int plain = maximum();
        m_pane->setOutput(text, {.exitStatus = 3});
        QCOMPARE(maximum(), plain + labelRows());
        QCOMPARE(m_pane->firstVisibleLine(), 0);
        m_pane->verticalScrollBar()->setValue(maximum());
        QVERIFY(lastLineBottom() < labelTop());
        m_pane->clearExitStatus();
        QCOMPARE(maximum(), plain);
    }

    // A followed tail ends above the label.
    void followedTailEndsAboveIt()
    {
        m_pane->beginOutput();
        m_pane->appendOutput(numberedLines(1000));
        m_pane->endOutput({.signal = 9});
        QCOMPARE(m_pane->firstVisibleLine(), maximum());
        QVERIFY(lastLineBottom() < labelTop());
    }

    // A short text that fills the pane keeps its first line in view.
    void shortTextKeepsItsTop()
    {
        m_pane->setOutput(numberedLines(m_pane->visibleLineCount() - 1), {.exitStatus = 1});
        QCOMPARE(m_pane->firstVisibleLine(), 0);
    }

    void followsTheResizedPane()
    {
        m_pane->setOutput("some\n", {.exitStatus = 3});
        m_pane->resize(500, 300);
        QCOMPARE(label()->geometry().bottomRight(), m_pane->viewport()->geometry().bottomRight());
    }

    // A command's end is told once, as the pane takes it: set whole or at the
    // end of the appending; a message, a clear or a beginning tells none.
    void commandEndIsTold()
    {
        QSignalSpy ended(m_pane.get(), &pane::OutputPane::commandEnded);
        m_pane->setText(QStringLiteral("a message"));
        m_pane->clear();
        QCOMPARE(ended.size(), 0);
        m_pane->setOutput("whole\n", {.exitStatus = 3});
        QCOMPARE(ended.size(), 1);
        QCOMPARE(ended.at(0).at(0).value<screen::OutputEnd>(), (screen::OutputEnd{.exitStatus = 3}));
        m_pane->beginOutput();
        m_pane->appendOutput("some\n");
        QCOMPARE(ended.size(), 1);
        m_pane->endOutput({.signal = 9});
        QCOMPARE(ended.size(), 2);
        QCOMPARE(ended.at(1).at(0).value<screen::OutputEnd>(), (screen::OutputEnd{.signal = 9}));
    }
};

QTEST_MAIN(TestExitStatus)
#include "tst_exitstatus.moc"
