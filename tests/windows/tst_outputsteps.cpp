// The outputs of the last commands in the real window: Alt+Left and
// Alt+Right step through them, the bar over the pane says which one shows,
// Esc, Alt+Right at the newest and a new command go back to the newest, and
// copy, save, find, the accessible text and Enter on the bar act on the
// output shown.
#include "formfixture.h"
#include "modaldriver.h"

#include "pane/outputpane.h"
#include "pane/panefindfield.h"
#include "panetext/outputrecord.h"
#include "platform/drives.h"
#include "windows/form1.h"
#include "windows/frmmenu.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <optional>

class TestOutputSteps : public QObject
{
    Q_OBJECT

    std::optional<FormFixture> m_fixture;

    windows::Form1 &form() { return m_fixture->form(); }
    pane::OutputPane &pane() { return *form().Text2; }
    QWidget *bar() { return form().findChild<QWidget *>(QStringLiteral("outputBar")); }
    QString part(const char *name)
    {
        auto *label = form().findChild<QLabel *>(QLatin1String(name));
        return label && label->isVisibleTo(bar()) ? label->text() : QStringLiteral("(none)");
    }

    // Keys as letters: L Alt+Left, R Alt+Right, E Esc, each to the widget
    // that has the focus.
    void press(const QString &keys)
    {
        for (const QChar key : keys) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (key == QLatin1Char('L'))
                QTest::keyClick(focus, Qt::Key_Left, Qt::AltModifier);
            else if (key == QLatin1Char('R'))
                QTest::keyClick(focus, Qt::Key_Right, Qt::AltModifier);
            else if (key == QLatin1Char('E'))
                QTest::keyClick(focus, Qt::Key_Escape);
        }
    }

    void enterAll(const QString &lines)
    {
        for (const QString &line : lines.split(QLatin1Char('|'), Qt::SkipEmptyParts))
            m_fixture->enter(line);
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.emplace();
        QVERIFY(m_fixture->isReady());
        QDir(m_fixture->workFolder()).mkdir(QStringLiteral("sub"));
    }
    void cleanup() { m_fixture.reset(); }

    // Lines entered, keys pressed from the command box: what the pane shows,
    // and the bar (hidden: "") with its parts.
    void steps_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("status");

        const QString three = QStringLiteral("echo one|echo two; exit 2|echo three");
        QTest::newRow("the newest, no bar") << three << "" << "three\n" << "" << "" << "";
        QTest::newRow("one back") << three << "L" << "two\n" << "2/3" << "echo two; exit 2" << "終了コード 2";
        QTest::newRow("two back") << three << "LL" << "one\n" << "1/3" << "echo one" << "(none)";
        QTest::newRow("no further than the oldest") << three << "LLLL" << "one\n" << "1/3" << "echo one" << "(none)";
        QTest::newRow("and forward") << three << "LLR" << "two\n" << "2/3" << "echo two; exit 2" << "終了コード 2";
        QTest::newRow("forward to the newest") << three << "LLRR" << "three\n" << "" << "" << "";
        QTest::newRow("Alt+Right at the newest") << three << "LRRR" << "three\n" << "" << "" << "";
        QTest::newRow("Esc") << three << "LLE" << "three\n" << "" << "" << "";
        QTest::newRow("a signal") << "echo before; kill -9 $$|true" << "L" << "before\n" << "1/2"
                                  << "echo before; kill -9 $$" << "シグナル 9 で終了";
        QTest::newRow("a cd line is no output") << "echo one|cd sub|echo two|cd .." << "L" << "one\n" << "1/2"
                                                << "echo one" << "(none)";
        QTest::newRow("a message is no output")
            << "echo one|echo two|cd /nonexistent/folder" << "L" << "two\n" << "2/2" << "echo two" << "(none)";
        QTest::newRow("back to the message")
            << "echo one|cd /nonexistent/folder" << "LR" << "'cd /nonexistent/folder' コマンドは受け付けません\nそのフォルダーはありません"
            << "" << "" << "";
        QTest::newRow("a cd line that runs through the interpreter is one")
            << "echo one|cd sub && echo two|cd .." << "LR" << "two\n" << "" << "" << "";
        QTest::newRow("one before it") << "echo one|cd sub && echo two|cd .." << "L" << "one\n" << "1/2" << "echo one"
                                       << "(none)";
    }
    void steps()
    {
        QFETCH(QString, lines);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QString, position);
        QFETCH(QString, line);
        QFETCH(QString, status);
        enterAll(lines);
        form().Combo1->setFocus();
        press(keys);
        QCOMPARE(pane().text(), text);
        QVERIFY(bar());
        QCOMPARE(bar()->isVisible(), !position.isEmpty());
        // The pane's own label tells of the newest output alone.
        auto *label = form().findChild<QLabel *>(QStringLiteral("exitStatus"));
        QVERIFY(label);
        if (!position.isEmpty()) {
            QVERIFY(!label->isVisible());
            QCOMPARE(part("outputBarPosition"), position);
            QCOMPARE(part("outputBarLine"), line);
            QCOMPARE(part("outputBarStatus"), status);
            QVERIFY(bar()->accessibleName().startsWith(position + QStringLiteral("  ") + line + QStringLiteral("  ")));
        }
    }

    // The bar: the folder the output's command ran in, when it started and
    // how long it took; over the pane's top, the first line below it.
    void barParts()
    {
        m_fixture->enter(QStringLiteral("cd sub"));
        const QString folder = platform::CurrentDirectory();
        m_fixture->enter(QStringLiteral("sleep 1.2; echo slow"));
        m_fixture->enter(QStringLiteral("cd .."));
        m_fixture->enter(QStringLiteral("echo quick"));
        press(QStringLiteral("L"));
        QCOMPARE(pane().text(), QStringLiteral("slow\n"));
        QCOMPARE(part("outputBarDirectory"), panetext::DirectoryText(folder, QDir::homePath()));
        QCOMPARE(part("outputBarDuration"), QStringLiteral("1 秒"));
        QCOMPARE(part("outputBarStarted").size(), 5); // HH:mm, today
        const QRect barRect(bar()->mapTo(&form(), QPoint()), bar()->size());
        const QRect paneRect(pane().mapTo(&form(), QPoint()), pane().size());
        QCOMPARE(barRect.top(), paneRect.top());
        QCOMPARE(barRect.left(), paneRect.left());
        // The vertical scroll bar stays whole beside the bar.
        const QScrollBar *scrollBar = pane().verticalScrollBar();
        QVERIFY(scrollBar->isVisible());
        const QRect scrollRect(scrollBar->mapTo(&form(), QPoint()), scrollBar->size());
        QVERIFY2(!barRect.intersects(scrollRect), qPrintable(QStringLiteral("%1 over %2").arg(barRect.right()).arg(scrollRect.left())));
        QVERIFY(barRect.right() >= scrollRect.left() - pane().frameWidth() - 1);
        // and so it stays when the window is made wider.
        form().resize(form().width() + 40, form().height());
        const QRect widerBar(bar()->mapTo(&form(), QPoint()), bar()->size());
        const QRect widerScroll(scrollBar->mapTo(&form(), QPoint()), scrollBar->size());
        QVERIFY(!widerBar.intersects(widerScroll));
        QVERIFY(widerBar.right() >= widerScroll.left() - pane().frameWidth() - 1);
        QVERIFY(pane().viewport()->mapTo(&form(), QPoint()).y() >= barRect.bottom());
        press(QStringLiteral("E"));
        QVERIFY(!bar()->isVisible());
        QCOMPARE(pane().viewport()->mapTo(&form(), QPoint()).y(), paneRect.top() + pane().frameWidth());
    }

    // Stepping takes the focus to the bar; Enter there puts its line in the
    // box, the older output still shown, and running it lands as the newest.
    void enterOnTheBar()
    {
        enterAll(QStringLiteral("echo one|echo two|echo three"));
        form().Combo1->setFocus();
        press(QStringLiteral("LL"));
        QCOMPARE(QApplication::focusWidget(), bar());
        QTest::keyClick(bar(), Qt::Key_Return);
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("echo one"));
        QCOMPARE(QApplication::focusWidget(), form().Combo1);
        QCOMPARE(pane().text(), QStringLiteral("one\n"));
        QVERIFY(bar()->isVisible());
        QTest::keyClick(form().Combo1, Qt::Key_Return);
        m_fixture->waitForCommand();
        QCOMPARE(pane().text(), QStringLiteral("one\n"));
        QVERIFY(!bar()->isVisible());
        press(QStringLiteral("L"));
        QCOMPARE(part("outputBarPosition"), QStringLiteral("3/4"));
        QCOMPARE(pane().text(), QStringLiteral("three\n"));
    }

    // Esc goes back to the newest wherever the focus is in the window.
    void escapeFrom_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("the bar") << "bar";
        QTest::newRow("the command box") << "box";
        QTest::newRow("the pane") << "pane";
    }
    void escapeFrom()
    {
        QFETCH(QString, where);
        enterAll(QStringLiteral("echo one|echo two"));
        form().Combo1->setFocus();
        press(QStringLiteral("L"));
        QVERIFY(bar()->isVisible());
        if (where == QLatin1String("box"))
            form().Combo1->setFocus();
        else if (where == QLatin1String("pane"))
            pane().setFocus();
        press(QStringLiteral("E"));
        QVERIFY(!bar()->isVisible());
        QCOMPARE(pane().text(), QStringLiteral("two\n"));
        // Esc at the newest is the window's as before: nothing to go back to.
        press(QStringLiteral("E"));
        QCOMPARE(pane().text(), QStringLiteral("two\n"));
    }

    // A new command returns to the newest, from the bar or the box.
    void newCommandReturns()
    {
        enterAll(QStringLiteral("echo one|echo two"));
        press(QStringLiteral("L"));
        QVERIFY(bar()->isVisible());
        m_fixture->enter(QStringLiteral("echo three"));
        QVERIFY(!bar()->isVisible());
        QCOMPARE(pane().text(), QStringLiteral("three\n"));
        press(QStringLiteral("LL"));
        QCOMPARE(pane().text(), QStringLiteral("one\n"));
        QCOMPARE(part("outputBarPosition"), QStringLiteral("1/3"));
    }

    // Copy, save, find and the accessible text act on the output shown.
    void actsOnTheShownOutput()
    {
        enterAll(QStringLiteral("echo older words|echo newer"));
        press(QStringLiteral("L"));
        const QString shown = QStringLiteral("older words\n");
        QCOMPARE(pane().text(), shown);

        QGuiApplication::clipboard()->clear();
        pane().setFocus();
        QTest::keyClick(&pane(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&pane(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);

        const QString saved = QDir(m_fixture->workFolder()).filePath(QStringLiteral("saved.txt"));
        WhenModalOpens([&](QWidget *modal) { EnterInFileDialog(modal, saved); });
        windows::frmMenu::Get(form()).fsav->trigger();
        QFile back(saved);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), shown.toUtf8());
        // The dialog gone, the window is active again.
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form()));

        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&pane());
        QVERIFY(accessible && accessible->textInterface());
        QCOMPARE(accessible->textInterface()->text(0, accessible->textInterface()->characterCount()), shown);

        QVERIFY(bar()->isVisible());
        bar()->setFocus();
        QTest::keyClick(bar(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(pane().findField() && pane().findField()->isVisible());
        auto *field = pane().findField()->findChild<QLineEdit *>(QStringLiteral("findField"));
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("words"));
        QTRY_VERIFY(pane().hasSelection());
        QCOMPARE(pane().selectedText(), QStringLiteral("words"));
        QVERIFY(bar()->isVisible());
        // Esc in the find field closes it first; the next goes to the newest.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!pane().findField()->isVisible());
        QVERIFY(bar()->isVisible());
        QCOMPARE(pane().text(), shown);
        press(QStringLiteral("E"));
        QVERIFY(!bar()->isVisible());
        QCOMPARE(pane().text(), QStringLiteral("newer\n"));
    }

    // Typing on the bar goes on in the box.
    void typingOnTheBar()
    {
        enterAll(QStringLiteral("echo one|echo two"));
        form().Combo1->setFocus();
        press(QStringLiteral("L"));
        QCOMPARE(QApplication::focusWidget(), bar());
        QTest::keyClicks(bar(), QStringLiteral("ls"));
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("ls"));
        QCOMPARE(pane().text(), QStringLiteral("one\n"));
    }

    // The newest output comes back where it was left, its label with it.
    void newestComesBackAsLeft()
    {
        enterAll(QStringLiteral("echo one|seq 500; exit 4"));
        auto *label = form().findChild<QLabel *>(QStringLiteral("exitStatus"));
        QVERIFY(label->isVisible());
        pane().setSelection(10, 20);
        pane().verticalScrollBar()->setValue(100);
        press(QStringLiteral("L"));
        QCOMPARE(pane().text(), QStringLiteral("one\n"));
        QCOMPARE(pane().firstVisibleLine(), 0);
        QVERIFY(!label->isVisible());
        press(QStringLiteral("R"));
        QCOMPARE(pane().paneText().lineCount(), 501);
        QCOMPARE(pane().firstVisibleLine(), 100);
        QCOMPARE(pane().anchorPosition(), 10);
        QCOMPARE(pane().caretPosition(), 20);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), QStringLiteral("終了コード 4"));
    }

    // Fifty outputs are kept, the oldest going first.
    void fiftyKept()
    {
        QString lines;
        for (int i = 1; i <= 52; ++i)
            lines += QStringLiteral("echo %1|").arg(i);
        enterAll(lines);
        form().Combo1->setFocus();
        press(QString(60, QLatin1Char('L')));
        QCOMPARE(pane().text(), QStringLiteral("3\n"));
        QCOMPARE(part("outputBarPosition"), QStringLiteral("1/50"));
    }
};

QTEST_MAIN(TestOutputSteps)
#include "tst_outputsteps.moc"
