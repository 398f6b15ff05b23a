// The end of a command in the main window: where the pane's view is left,
// and the label that tells how the command ended.
#include "formfixture.h"
#include "scratchfilesystem.h"

#include "pane/outputpane.h"
#include "panetext/styletable.h"
#include "runner/capturenotice.h"
#include "console/commandrun.h"
#include "windows/form1.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <optional>

class TestCommandEnd : public QObject
{
    Q_OBJECT

    std::optional<FormFixture> m_fixture;

    windows::Form1 &form() { return m_fixture->form(); }
    pane::OutputPane &pane() { return *form().Text2; }
    QLabel *statusLabel() { return form().findChild<QLabel *>(QStringLiteral("exitStatus")); }

    bool showsLastLine()
    {
        return pane().firstVisibleLine() + pane().visibleLineCount() > pane().paneText().lineCount() - 1;
    }

    // The label's top edge in the pane's viewport.
    int labelTop() { return pane().viewport()->mapFromGlobal(statusLabel()->mapToGlobal(QPoint())).y(); }
    QRect labelInForm() { return QRect(statusLabel()->mapTo(&form(), QPoint()), statusLabel()->size()); }

private Q_SLOTS:
    void init()
    {
        m_fixture.emplace();
        QVERIFY(m_fixture->isReady());
    }
    void cleanup() { m_fixture.reset(); }

    void noticeAfterColouredOutputIsPlain_data();
    void noticeAfterColouredOutputIsPlain();

    // The label after a real command through /bin/sh (Esc pressed escAfter ms
    // after the pane began to show it, if not negative), and hidden once the
    // next line is entered.
    void labelTellsHowItEnded_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("escAfter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("next");
        const QString next = QStringLiteral("echo next");
        QTest::newRow("status 0") << "true" << -1 << QString() << next;
        QTest::newRow("status 3") << "exit 3" << -1 << QStringLiteral("終了コード 3") << next;
        QTest::newRow("status 3 after running on")
            << "echo some; sleep 0.1; exit 3" << -1 << QStringLiteral("終了コード 3") << QStringLiteral("cd .");
        QTest::newRow("a signal to the interpreter") << "kill -TERM $$" << -1 << QStringLiteral("シグナル 15 で終了")
                                                     << next;
        QTest::newRow("a signal to a command") << "sh -c 'kill -9 $$'" << -1 << QStringLiteral("シグナル 9 で終了")
                                               << next;
        QTest::newRow("Esc") << "echo started; sleep 100" << 100 << QStringLiteral("中断しました") << next;
        QTest::newRow("Esc, then a cd that fails")
            << "sleep 100" << 100 << QStringLiteral("中断しました") << QStringLiteral("cd /nonexistent/folder");
        // Programs that need a terminal, run for real: the label offers one.
        const QString needsTerminal = QStringLiteral("端末が必要です: Ctrl+Enter で端末で実行します");
        QTest::newRow("vi") << "vi notes.txt" << -1 << needsTerminal << next;
        // Without a terminal type top ends at once and says nothing.
        QTest::newRow("top") << "TERM=xterm top" << -1 << needsTerminal << next;
        QTest::newRow("ssh") << "ssh -o BatchMode=yes -o ConnectTimeout=10 localhost" << -1 << needsTerminal << next;
        QTest::newRow("a complaint with status 0") << "echo 'top: failed tty get'" << -1 << needsTerminal << next;
        QTest::newRow("Esc after a complaint")
            << "echo 'top: failed tty get'; sleep 100" << 100 << QStringLiteral("中断しました") << next;
    }
    void labelTellsHowItEnded()
    {
        QFETCH(QString, line);
        QFETCH(int, escAfter);
        QFETCH(QString, text);
        QFETCH(QString, next);
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            if (escAfter < 0 || !pane().isAppending())
                return;
            look.stop();
            QTimer::singleShot(escAfter, this, [this] { QTest::keyClick(form().Combo1, Qt::Key_Escape); });
        });
        look.start(10);
        m_fixture->enter(line);
        QLabel *label = statusLabel();
        QVERIFY(label);
        QCOMPARE(label->isVisible(), !text.isEmpty());
        if (!text.isEmpty()) {
            QCOMPARE(label->text(), text);
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), text);
            // Over the bottom right corner of the pane's text area.
            const QRect area(pane().viewport()->mapTo(&form(), QPoint()), pane().viewport()->size());
            QVERIFY(area.contains(labelInForm()));
            QCOMPARE(labelInForm().bottomRight(), area.bottomRight());
        }
        m_fixture->enter(next);
        QVERIFY(!label->isVisible());
    }

    // However the output was shown, its last line can be scrolled above the label.
    void labelCoversNoText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("quick") << "seq 300; exit 3";
        QTest::newRow("ran on") << "seq 300; sleep 0.2; seq 301 600; exit 3";
    }
    void labelCoversNoText()
    {
        QFETCH(QString, line);
        m_fixture->enter(line);
        QVERIFY(statusLabel()->isVisible());
        QScrollBar *vertical = pane().verticalScrollBar();
        vertical->setValue(vertical->maximum());
        // The output ends in a line break: the text ends on the line before the last.
        const qsizetype lastText = pane().paneText().lineCount() - 2;
        QVERIFY(pane().characterRect(pane().paneText().lineStart(lastText + 1)).bottom() < labelTop());
    }

    // A quick command opens at the top; one that ran on keeps its tail in view
    // when followed, and stays where the user scrolled while it ran if not.
    void endOfCommandView_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("scroll"); // "", "wheel", or the line the bar is dragged to
        // The second part waits until the test has seen the first and scrolled.
        const QString runsOn = QStringLiteral("seq 300; while [ ! -e go ]; do sleep 0.01; done; seq 301 600");
        QTest::newRow("quick") << "seq 600" << "";
        QTest::newRow("quick, failing") << "seq 600; exit 3" << "";
        QTest::newRow("followed") << runsOn << "";
        QTest::newRow("followed, failing") << runsOn + QStringLiteral("; exit 3") << "";
        QTest::newRow("scrolled away by the wheel") << runsOn << "wheel";
        QTest::newRow("scrolled away by the bar") << runsOn << "10";
        QTest::newRow("scrolled to the top") << runsOn << "0";
        QTest::newRow("scrolled away, failing") << runsOn + QStringLiteral("; exit 3") << "wheel";
    }
    void endOfCommandView()
    {
        QFETCH(QString, line);
        QFETCH(QString, scroll);
        const bool quick = !line.contains(QLatin1String("while"));
        // A quick command ends within the first part however loaded the machine is.
        if (quick)
            form().commandRun().setQuietMilliseconds(60000);
        const QString go = QDir(m_fixture->workFolder()).filePath(QStringLiteral("go"));
        // Once the first part is shown, the user scrolls, and the command goes
        // on; -1 until then.
        int scrolledTo = -1;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            if (scrolledTo >= 0 || pane().paneText().lineCount() < 301)
                return;
            if (scroll == QLatin1String("wheel")) {
                QWidget *viewport = pane().viewport();
                const QPointF at = viewport->rect().center();
                QWheelEvent wheel(at, viewport->mapToGlobal(at), {}, QPoint(0, 240), Qt::NoButton, {},
                                  Qt::NoScrollPhase, false);
                QApplication::sendEvent(viewport, &wheel);
            } else if (!scroll.isEmpty()) {
                pane().verticalScrollBar()->setValue(scroll.toInt());
            }
            scrolledTo = pane().firstVisibleLine();
            QVERIFY(QFile(go).open(QIODevice::WriteOnly));
        });
        look.start(10);
        m_fixture->enter(line);
        QCOMPARE(pane().paneText().lineCount(), 601);
        if (quick) {
            QCOMPARE(pane().firstVisibleLine(), 0);
        } else if (!scroll.isEmpty()) {
            QVERIFY(scrolledTo >= 0);
            QVERIFY(scrolledTo < 300);
            if (scroll != QLatin1String("wheel"))
                QCOMPARE(scrolledTo, scroll.toInt());
            QCOMPARE(pane().firstVisibleLine(), scrolledTo);
        } else {
            QVERIFY(showsLastLine());
            QCOMPARE(pane().firstVisibleLine(), pane().verticalScrollBar()->maximum());
            if (statusLabel()->isVisible())
                QVERIFY(pane().characterRect(pane().paneText().lineStart(600)).bottom() < labelTop());
        }
    }
};

// The program's own notice after coloured output, quick or shown as it came,
// is drawn plain on a line of its own: here the temporary folder fills.
void TestCommandEnd::noticeAfterColouredOutputIsPlain_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("quick") << "printf '\\033[31mred line\\n'; seq 1 100000";
    QTest::newRow("ran on") << "printf '\\033[31mred line\\n'; sleep 0.1; seq 1 100000";
}

void TestCommandEnd::noticeAfterColouredOutputIsPlain()
{
    QFETCH(QString, line);
    ScratchFileSystem small(QDir(m_fixture->appFolder()).filePath(QStringLiteral("small")), "64k");
    QVERIFY2(small.isMounted(), qPrintable(small.error()));
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(small.path()));
    m_fixture->enter(line);
    qputenv("TMPDIR", oldTemporary);
    const panetext::PaneText &text = pane().paneText();
    QVERIFY2(pane().text().startsWith(QLatin1String("red line\n1\n")), qPrintable(pane().text().left(40)));
    QVERIFY(pane().text().endsWith(runner::FolderFullNotice() + QLatin1Char('\n')));
    QVERIFY(text.styleRuns().styleAt(0) != panetext::StyleTable::kPlain);
    const qsizetype notice = text.lineStart(text.lineCount() - 2);
    QVERIFY(text.styleRuns().styleAt(notice - 2) != panetext::StyleTable::kPlain); // the output's last digit
    for (qsizetype at = notice; at < text.size(); ++at)
        QCOMPARE(text.styleRuns().styleAt(at), panetext::StyleTable::kPlain);
}

QTEST_MAIN(TestCommandEnd)
#include "tst_commandend.moc"
