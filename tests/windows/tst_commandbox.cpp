// The keys of a command-line user on the real window: history, Tab
// completion, the menu items' keys and the edit menus.
#include "formfixture.h"
#include "modaldriver.h"
#include "testfiles.h"

#include "pane/outputpane.h"
#include "windows/form1.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

enum class Start { Fresh, Restored, AfterEnter };

// The popup menu open right now, closed again; its action names.
QStringList takeOpenMenu()
{
    QStringList names;
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        for (const QAction *action : menu->actions())
            names << action->objectName();
        menu->close();
    }
    return names;
}

} // namespace

class TestCommandBox : public QObject
{
    Q_OBJECT

    std::optional<FormFixture> m_fixture;
    QByteArray m_oldPath;
    int m_ends = 0;

    windows::Form1 &form() { return m_fixture->form(); }
    QLineEdit *edit() { return form().Combo1->lineEdit(); }

    void enter(const QString &line)
    {
        QTest::keyClicks(form().Combo1, line);
        QTest::keyClick(form().Combo1, Qt::Key_Return);
    }

private Q_SLOTS:
    void init()
    {
        m_ends = 0;
        m_oldPath = qgetenv("PATH");
        m_fixture.emplace(FormFixture::Options{.onEndProcess = [this] { ++m_ends; }});
        QVERIFY(m_fixture->isReady());
    }
    void cleanup()
    {
        m_fixture.reset();
        qputenv("PATH", m_oldPath);
    }

    void historyKeys_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<QString>("keys"); // u: Up, d: Down
        QTest::addColumn<QString>("expected");
        QTest::newRow("fresh up") << Start::Fresh << "u" << "";
        QTest::newRow("fresh down") << Start::Fresh << "d" << "";
        QTest::newRow("restored up") << Start::Restored << "u" << "echo new";
        QTest::newRow("restored down") << Start::Restored << "d" << "echo new";
        QTest::newRow("restored down down") << Start::Restored << "dd" << "echo old";
        QTest::newRow("restored up down") << Start::Restored << "ud" << "echo old";
        QTest::newRow("after enter up") << Start::AfterEnter << "u" << "echo b";
        QTest::newRow("after enter down") << Start::AfterEnter << "d" << "echo b";
        QTest::newRow("after enter down down up") << Start::AfterEnter << "ddu" << "echo b";
        QTest::newRow("after enter up up") << Start::AfterEnter << "uu" << "echo b";
    }
    void historyKeys()
    {
        QFETCH(Start, start);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        if (start == Start::Restored) {
            QVERIFY(testfiles::writeFile(m_fixture->settingsFile(),
                                         "[Data]\nXPOS=0\nYPOS=0\nCOMBO0=echo new\nCOMBO1=echo old\n"));
            m_fixture->reopen();
        } else if (start == Start::AfterEnter) {
            enter(QStringLiteral("echo a"));
            enter(QStringLiteral("echo b"));
        }
        for (QChar key : keys)
            QTest::keyClick(form().Combo1, key == QLatin1Char('u') ? Qt::Key_Up : Qt::Key_Down);
        QCOMPARE(form().Combo1->currentText(), expected);
    }

    void pageKeysAndAltDownOpenTheHistory_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("page up") << int(Qt::Key_PageUp) << int(Qt::NoModifier);
        QTest::newRow("page down") << int(Qt::Key_PageDown) << int(Qt::NoModifier);
        QTest::newRow("alt+down") << int(Qt::Key_Down) << int(Qt::AltModifier);
    }
    void pageKeysAndAltDownOpenTheHistory()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        enter(QStringLiteral("echo a"));
        QTest::keyClick(form().Combo1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QWidget *list = form().Combo1->view();
        QTRY_VERIFY(list->isVisible());
        form().Combo1->hidePopup();
    }

    // Tab completes the word before the caret from a fixture PATH and the
    // current directory; it never runs a line and never changes the history.
    void tabCompletes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("offered"); // the popup's candidates, none: no popup
        QTest::newRow("one command") << "qvuni" << "qvunique " << QStringList();
        QTest::newRow("several commands") << "qvcmd" << "qvcmd-"
                                          << QStringList{QStringLiteral("qvcmd-one"), QStringLiteral("qvcmd-two")};
        QTest::newRow("a built-in") << "ulimi" << "ulimit " << QStringList();
        QTest::newRow("a file") << "cat fi" << "cat file.txt " << QStringList();
        QTest::newRow("a folder") << "cat su" << "cat subdir/" << QStringList();
        QTest::newRow("blanks escaped") << "cat my" << "cat my\\ notes.txt " << QStringList();
        QTest::newRow("open quote") << "cat 'my" << "cat 'my notes.txt' " << QStringList();
        QTest::newRow("home folder") << "cat ~/h" << "cat ~/home-file " << QStringList();
    }
    void tabCompletes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(QStringList, offered);
        const QString work = m_fixture->workFolder();
        const QString bin = m_fixture->makeFolder(QStringLiteral("bin"));
        const QString home = m_fixture->makeFolder(QStringLiteral("home"));
        for (const char *name : {"qvunique", "qvcmd-one", "qvcmd-two"}) {
            const QString path = bin + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(testfiles::writeFile(path, "#!/bin/sh\n"));
            QVERIFY(testfiles::setMode(path, 0755));
        }
        QVERIFY(testfiles::writeFile(work + QStringLiteral("/file.txt"), "x"));
        QVERIFY(testfiles::writeFile(work + QStringLiteral("/my notes.txt"), "x"));
        QVERIFY(testfiles::writeFile(home + QStringLiteral("/home-file"), "x"));
        QVERIFY(QDir().mkpath(work + QStringLiteral("/subdir")));
        qputenv("PATH", QFile::encodeName(bin));
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        m_fixture->reopen();
        enter(QStringLiteral("echo before"));
        const int historyCount = form().Combo1->count();

        QTest::keyClicks(form().Combo1, typed);
        QTest::keyClick(form().Combo1, Qt::Key_Tab);
        qputenv("HOME", oldHome);
        QCOMPARE(form().Combo1->currentText(), expected);
        QCOMPARE(edit()->cursorPosition(), expected.size());
        QCOMPARE(QApplication::focusWidget(), offered.isEmpty() ? static_cast<QWidget *>(form().Combo1)
                                                                : form().findChild<QWidget *>(QStringLiteral("completionList")));
        auto *list = form().findChild<QListWidget *>(QStringLiteral("completionList"));
        if (!offered.isEmpty()) {
            QVERIFY(list && list->isVisible());
            QStringList shown;
            for (int i = 0; i < list->count(); ++i)
                shown << list->item(i)->text();
            QCOMPARE(shown, offered);
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            QVERIFY(!list->isVisible());
            QCOMPARE(form().Combo1->currentText(), offered.last() + QLatin1Char(' '));
        } else {
            QVERIFY(!list || !list->isVisible());
        }
        QCOMPARE(form().Combo1->count(), historyCount);
        QCOMPARE(form().Text2->text(), QStringLiteral("before\n"));
    }

    void escClosesTheCandidatesAndKeepsTheLine()
    {
        const QString bin = m_fixture->makeFolder(QStringLiteral("bin"));
        for (const char *name : {"qvcmd-one", "qvcmd-two"}) {
            const QString path = bin + QLatin1Char('/') + QLatin1String(name);
            QVERIFY(testfiles::writeFile(path, "#!/bin/sh\n"));
            QVERIFY(testfiles::setMode(path, 0755));
        }
        qputenv("PATH", QFile::encodeName(bin));
        m_fixture->reopen();
        QTest::keyClicks(form().Combo1, QStringLiteral("qvc"));
        QTest::keyClick(form().Combo1, Qt::Key_Tab);
        auto *list = form().findChild<QListWidget *>(QStringLiteral("completionList"));
        QVERIFY(list && list->isVisible());
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("qvcmd-"));
        QCOMPARE(form().Combo1->count(), 0);
    }

    // Nothing to complete, an empty line, or Shift+Tab: the focus moves as
    // it always did, and the line stays.
    void tabMovesTheFocusWhenThereIsNothingToComplete_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("no match") << "qvnothing-at-all" << int(Qt::NoModifier);
        QTest::newRow("empty line") << "" << int(Qt::NoModifier);
        QTest::newRow("shift+tab") << "ech" << int(Qt::ShiftModifier);
    }
    void tabMovesTheFocusWhenThereIsNothingToComplete()
    {
        QFETCH(QString, typed);
        QFETCH(int, modifiers);
        QTest::keyClicks(form().Combo1, typed);
        QTest::keyClick(form().Combo1, modifiers ? Qt::Key_Backtab : Qt::Key_Tab, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QApplication::focusWidget(), form().Text2);
        QCOMPARE(form().Combo1->currentText(), typed);
    }

    // Each key acts from the command box and from the pane alike.
    void menuKeysOpenTheirDialogs_data()
    {
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QString>("dialog"); // objectName of the modal widget that opens
        QTest::addColumn<bool>("inPane");
        for (bool inPane : {false, true}) {
            const char *where = inPane ? " in the pane" : " in the box";
            QTest::addRow("ctrl+s%s", where) << QKeySequence(Qt::CTRL | Qt::Key_S) << "ShowSaveDialog" << inPane;
            QTest::addRow("f1%s", where) << QKeySequence(Qt::Key_F1) << "frm_Version" << inPane;
            QTest::addRow("ctrl+l%s", where) << QKeySequence(Qt::CTRL | Qt::Key_L) << "BrowseForFolder" << inPane;
        }
    }
    void menuKeysOpenTheirDialogs()
    {
        QFETCH(QKeySequence, key);
        QFETCH(QString, dialog);
        QFETCH(bool, inPane);
        enter(QStringLiteral("echo text"));
        QWidget *target = inPane ? static_cast<QWidget *>(form().Text2) : form().Combo1;
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QString opened;
        WhenModalOpens([&](QWidget *modal) {
            opened = modal->objectName();
            modal->close();
        });
        QTest::keySequence(target, key);
        QTRY_COMPARE(opened, dialog);
    }

    void ctrlQEndsTheProgramAfterOneSave()
    {
        enter(QStringLiteral("echo text"));
        QTest::keySequence(form().Combo1, QKeySequence(Qt::CTRL | Qt::Key_Q));
        QVERIFY(m_ends > 0); // the program ends at the first; the test's stand-in goes on
        QVERIFY(testfiles::readFile(m_fixture->settingsFile()).contains("COMBO0=echo text"));
    }

    void keyboardOpensTheEditMenus_data()
    {
        QTest::addColumn<bool>("inPane");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("shift+f10 in the box") << false << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("menu key in the box") << false << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("shift+f10 in the pane") << true << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("menu key in the pane") << true << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }
    void keyboardOpensTheEditMenus()
    {
        QFETCH(bool, inPane);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        enter(QStringLiteral("echo text"));
        QWidget *target = inPane ? static_cast<QWidget *>(form().Text2) : form().Combo1;
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        QStringList items;
        QTimer::singleShot(0, [&] { items = takeOpenMenu(); });
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!items.isEmpty());
        // The pane's own menu, or the command box's edit menu with all its items.
        if (inPane)
            QCOMPARE(items, (QStringList{QStringLiteral("copyAction"), QString(), QStringLiteral("selectAllAction")}));
        else
            QCOMPARE(items.size(), std::unique_ptr<QMenu>(edit()->createStandardContextMenu())->actions().size());
    }
};

QTEST_MAIN(TestCommandBox)
#include "tst_commandbox.moc"
