// The keys of a command-line user on the real window: history and its
// search, Tab completion, typing in the pane, Ctrl+W, Ctrl+Enter, the menu
// items' keys and the edit menus.
#include "formfixture.h"
#include "modaldriver.h"
#include "testfiles.h"

#include "console/commandconsole.h"
#include "pane/outputpane.h"
#include "pane/panefindfield.h"
#include "platform/drives.h"
#include "platform/terminal.h"
#include "windows/form1.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Drives the real main window with synthetic key events and checks the command box, the output
// pane, the focus and the files left behind. A FormFixture is built before every data row and
// dropped after it, so rows share no window. Inside a test, enter() runs a line in the box and
// waits for its end, while press() turns a compact key script into events for whatever has the
// focus. Tests that need a settings or history file write it first and then reopen the form. Start
// picks the history that historyKeys() begins with.
enum class Start { Fresh, Restored, AfterEnter };

// The popup menu open right now, closed again; its action names.
QStringList takeOpenMenu()
{
    // Stays empty when no popup is open or the popup is no QMenu; the caller takes an empty list
    // to mean that no menu was seen.
    QStringList names;
    if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        // An action without an object name still adds an empty string, so the list is as long as
        // the menu. That is why the pane's menu is expected with a blank entry between its two
        // named ones.
        for (const QAction *action : menu->actions())
            names << action->objectName();
        // Closed only after the names are read. If the menu was opened with an event loop of its
        // own, closing it also lets the key click that opened it return.
        menu->close();
    }
    return names;
}

// Presses keys on whatever has the focus, as a keyboard does. Characters
// type themselves; <name> is a key: BS, Enter, Esc, Tab, Up, Down, Left,
// Home, End, PgDn, and C-x for Ctrl with x (a letter or Enter).
void press(const QString &keys)
{
    // Holds the names longer than one letter; single letters are computed below. "C-Enter" loses
    // its prefix first and is then found here as "Enter".
    static const QHash<QString, Qt::Key> named{
        {QStringLiteral("BS"), Qt::Key_Backspace}, {QStringLiteral("Enter"), Qt::Key_Return},
        {QStringLiteral("Esc"), Qt::Key_Escape},   {QStringLiteral("Tab"), Qt::Key_Tab},
        {QStringLiteral("Up"), Qt::Key_Up},        {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("Left"), Qt::Key_Left},    {QStringLiteral("Home"), Qt::Key_Home},
        {QStringLiteral("End"), Qt::Key_End},      {QStringLiteral("PgDn"), Qt::Key_PageDown},
    };
    for (qsizetype i = 0; i < keys.size(); ++i) {
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        // A '<' always starts a key name, so a script cannot type that character itself.
        if (keys[i] != u'<') {
            QTest::keyClicks(target, QString(keys[i]));
            continue;
        }
        // In "a<C-w>b" the '<' is at 1 and the '>' at 5, so the name is the 3 characters "C-w".
        // Setting i to 5 lets the loop's own step go on with the 'b'.
        const qsizetype end = keys.indexOf(u'>', i);
        QString name = keys.mid(i + 1, end - i - 1);
        i = end;
        Qt::KeyboardModifiers modifiers;
        if (name.startsWith(QLatin1String("C-"))) {
            modifiers = Qt::ControlModifier;
            name = name.mid(2);
        }
        // A one-character name must be a letter, in either case: Qt's key codes run from A to Z
        // without gaps, so 'r' gives Key_A + 17, which is Key_R.
        const Qt::Key key = name.size() == 1 ? Qt::Key(Qt::Key_A + (name[0].toLower().unicode() - u'a'))
                                             : named.value(name, Qt::Key_unknown);
        // A misspelt name in a script fails the test here instead of sending some other key.
        QVERIFY2(key != Qt::Key_unknown, qPrintable(name));
        QTest::keyClick(target, key, modifiers);
        // A line entered runs to its end before the next key.
        if (auto *form = qobject_cast<windows::Form1 *>(target->window()))
            WaitForCommand(*form);
    }
}

// A terminal that writes down its arguments, then runs what follows -e with
// no terminal; it says "done" last.
bool installRecordingTerminal(const QString &folder, const QString &record)
{
    // `record` is a prefix, not a file: the script adds .args, .folder and .done to it. It stands
    // between single quotes in the script, so it must not contain one.
    const QByteArray at = QFile::encodeName(record);
    const QString path = folder + QStringLiteral("/x-terminal-emulator");
    // The arguments are written with a NUL after each, which keeps those with blanks or line
    // breaks apart. `shift` drops the first one, -e, and "$@" runs the rest with their boundaries
    // intact. Because .done comes last, a test that waits for it finds the other two files
    // complete and the command finished.
    return testfiles::writeFile(path, "#!/bin/sh\n"
                                      "printf '%s\\0' \"$@\" > '" + at + ".args'\n"
                                      "pwd > '" + at + ".folder'\n"
                                      "shift\n"
                                      "\"$@\" </dev/null >/dev/null 2>&1\n"
                                      "echo done > '" + at + ".done'\n")
        && testfiles::setMode(path, 0755);
}

// Counts from 1, oldest line first: "echo w%02d" with 15 gives "echo w01" up to "echo w15". The
// format must take exactly one int.
QStringList numberedLines(const char *format, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QString::asprintf(format, i);
    return lines;
}

} // namespace

// QtTest calls each slot once per row of the slot with the same name and _data, with init() and
// cleanup() around every call.
class TestCommandBox : public QObject
{
    Q_OBJECT

    std::optional<FormFixture> m_fixture;
    // PATH as it was before the fixture was built. cleanup() puts it back, and the terminal test
    // appends it to its own folder.
    QByteArray m_oldPath;
    // How often the form asked for the program to end. The fixture's callback only counts, so the
    // test process lives on and can look at the result.
    int m_ends = 0;

    // Asked for anew at each use, since a test may reopen the form halfway; a reference kept from
    // before reopen() need not hold afterwards.
    windows::Form1 &form() { return m_fixture->form(); }
    // The editor inside the combo box, for what the box itself does not offer: the caret position
    // and the standard edit menu.
    QLineEdit *edit() { return form().Combo1->lineEdit(); }

    // Sends the keys to the command box wherever the focus is, unlike press(). It returns once the
    // command is over, so the pane and the history can be checked straight away.
    void enter(const QString &line)
    {
        QTest::keyClicks(form().Combo1, line);
        QTest::keyClick(form().Combo1, Qt::Key_Return);
        m_fixture->waitForCommand();
    }

private Q_SLOTS:
    void init()
    {
        // One test object serves all rows, so the count of an earlier one would carry over.
        m_ends = 0;
        // Saved before the fixture exists, so that cleanup() undoes whatever is set from here on.
        m_oldPath = qgetenv("PATH");
        m_fixture.emplace(FormFixture::Options{.onEndProcess = [this] { ++m_ends; }});
        // When init() fails, QtTest skips the test function, so the tests can use form() without
        // checking the fixture again.
        QVERIFY(m_fixture->isReady());
    }
    void cleanup()
    {
        // The window goes first, while the PATH it worked with still stands.
        m_fixture.reset();
        qputenv("PATH", m_oldPath);
    }

    void historyKeys_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<QString>("keys"); // u: Up, d: Down
        QTest::addColumn<QString>("expected");
        // With no history, neither arrow puts anything in the box.
        QTest::newRow("fresh up") << Start::Fresh << "u" << "";
        QTest::newRow("fresh down") << Start::Fresh << "d" << "";
        QTest::newRow("restored up") << Start::Restored << "u" << "echo new";
        QTest::newRow("restored down") << Start::Restored << "d" << "echo new";
        QTest::newRow("restored down down") << Start::Restored << "dd" << "echo old";
        // The list runs from newest to oldest. The first arrow, up or down, picks "echo new"; Down
        // then goes one older, to "echo old".
        QTest::newRow("restored up down") << Start::Restored << "ud" << "echo old";
        QTest::newRow("after enter up") << Start::AfterEnter << "u" << "echo b";
        QTest::newRow("after enter down") << Start::AfterEnter << "d" << "echo b";
        // Down picks "echo b", Down again "echo a", and Up returns to "echo b".
        QTest::newRow("after enter down down up") << Start::AfterEnter << "ddu" << "echo b";
        // A second Up has nothing newer to go to and stays on "echo b"; the list does not wrap
        // round.
        QTest::newRow("after enter up up") << Start::AfterEnter << "uu" << "echo b";
    }
    void historyKeys()
    {
        QFETCH(Start, start);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        if (start == Start::Restored) {
            // COMBO0 is the newest entry. The form has to be reopened for the list in the file to
            // show up in the box.
            QVERIFY(testfiles::writeFile(m_fixture->settingsFile(),
                                         "[Data]\nXPOS=0\nYPOS=0\nCOMBO0=echo new\nCOMBO1=echo old\n"));
            m_fixture->reopen();
        } else if (start == Start::AfterEnter) {
            enter(QStringLiteral("echo a"));
            enter(QStringLiteral("echo b"));
        }
        // Any letter but 'u' counts as Down, so the rows must keep to 'u' and 'd'.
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
        // The history needs an entry first: a combo box without items opens no list.
        enter(QStringLiteral("echo a"));
        QTest::keyClick(form().Combo1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QWidget *list = form().Combo1->view();
        QTRY_VERIFY(list->isVisible());
        // Closed again so that no open popup is left behind when the form is torn down.
        form().Combo1->hidePopup();
    }

    // Tab completes the word before the caret from a fixture PATH and the
    // current directory; it never runs a line and never changes the history.
    void tabCompletes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("offered"); // the popup's candidates, none: no popup
        // A single match is completed whole and followed by a blank, ready for the next word.
        QTest::newRow("one command") << "qvuni" << "qvunique " << QStringList();
        // Several matches are completed only as far as they agree, "qvcmd-", with no blank after
        // it, and the list offers the rest.
        QTest::newRow("several commands") << "qvcmd" << "qvcmd-"
                                          << QStringList{QStringLiteral("qvcmd-one"), QStringLiteral("qvcmd-two")};
        QTest::newRow("a built-in") << "ulimi" << "ulimit " << QStringList();
        QTest::newRow("a file") << "cat fi" << "cat file.txt " << QStringList();
        // A folder ends in a slash without a blank, so that the path can be typed on.
        QTest::newRow("a folder") << "cat su" << "cat subdir/" << QStringList();
        // Outside quotes the blank in the name gets a backslash. In the next row the quote already
        // open protects it, and completion closes that quote before adding its blank.
        QTest::newRow("blanks escaped") << "cat my" << "cat my\\ notes.txt " << QStringList();
        QTest::newRow("open quote") << "cat 'my" << "cat 'my notes.txt' " << QStringList();
        // The tilde stays as typed, although the match is looked up in HOME.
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
        // PATH holds this one folder and nothing else, so commands installed on the machine cannot
        // add candidates. "echo before" still runs, as echo is built into the shell.
        qputenv("PATH", QFile::encodeName(bin));
        // cleanup() restores only PATH, so the test must see to HOME itself.
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home));
        m_fixture->reopen();
        enter(QStringLiteral("echo before"));
        // Taken after "echo before", so the check at the end compares against a list that already
        // holds a line.
        const int historyCount = form().Combo1->count();

        QTest::keyClicks(form().Combo1, typed);
        QTest::keyClick(form().Combo1, Qt::Key_Tab);
        // Put back right after the Tab that needed it and before the first check, because a
        // failing check leaves the function at once.
        qputenv("HOME", oldHome);
        QCOMPARE(form().Combo1->currentText(), expected);
        QCOMPARE(edit()->cursorPosition(), expected.size());
        // With candidates to choose from, the focus goes to their list; otherwise it stays in the
        // box.
        QCOMPARE(QApplication::focusWidget(), offered.isEmpty() ? static_cast<QWidget *>(form().Combo1)
                                                                : form().findChild<QWidget *>(QStringLiteral("completionList")));
        // May be null when no candidates are offered; the branch without a popup accepts that as
        // well as a hidden list.
        auto *list = form().findChild<QListView *>(QStringLiteral("completionList"));
        if (!offered.isEmpty()) {
            QVERIFY(list && list->isVisible());
            QStringList shown;
            for (int i = 0; i < list->model()->rowCount(); ++i)
                shown << list->model()->index(i, 0).data().toString();
            QCOMPARE(shown, offered);
            // Down goes from the first candidate to the second and Enter takes it, so "qvcmd-"
            // becomes "qvcmd-two ", now with the blank of a finished word.
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            QVERIFY(!list->isVisible());
            QCOMPARE(form().Combo1->currentText(), offered.last() + QLatin1Char(' '));
        } else {
            QVERIFY(!list || !list->isVisible());
        }
        // Neither Tab nor the Enter in the list counted as entering a line: the history has not
        // grown and the pane still shows the earlier output.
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
        auto *list = form().findChild<QListView *>(QStringLiteral("completionList"));
        QVERIFY(list && list->isVisible());
        QTest::keyClick(list, Qt::Key_Escape);
        QVERIFY(!list->isVisible());
        // Esc gives up the choice but not the completion: the box keeps "qvcmd-", not the "qvc"
        // that was typed.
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
        // "ech" is the start of a command, so here it is Shift that keeps completion out, not the
        // lack of a match.
        QTest::newRow("shift+tab") << "ech" << int(Qt::ShiftModifier);
    }
    void tabMovesTheFocusWhenThereIsNothingToComplete()
    {
        QFETCH(QString, typed);
        QFETCH(int, modifiers);
        QTest::keyClicks(form().Combo1, typed);
        // Qt reports Shift+Tab as a key of its own, Key_Backtab. Only the Shift row has modifiers
        // that are not zero.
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
        // Three keys in two places give six rows; the suffix keeps their names apart.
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
        // Set up before the key is sent, because a modal dialog can hold keySequence() until it
        // closes. The callback notes the name first and then closes the dialog, which lets the
        // test go on.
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
        // Read from the disk while the form is still there, so the line was saved by Ctrl+Q and
        // not by the teardown in cleanup().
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
        // Queued before the key click: if the menu runs its own event loop, the click does not
        // return until the menu closes, and this timer fires inside that loop to close it.
        QTimer::singleShot(0, [&] { items = takeOpenMenu(); });
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(!items.isEmpty());
        // The pane's own menu, or the command box's edit menu with all its items.
        if (inPane)
            QCOMPARE(items, (QStringList{QStringLiteral("copyAction"), QString(), QStringLiteral("selectAllAction")}));
        else
            QCOMPARE(items.size(), std::unique_ptr<QMenu>(edit()->createStandardContextMenu())->actions().size());
    }

    // Keys from the box and from the pane (<pane> clicks into it first),
    // against the box's text, the pane's and where the focus ends.
    void keysOnTheBoxAndThePane_data()
    {
        QTest::addColumn<QStringList>("entered"); // lines run first
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("focus"); // box, pane or find
        const QStringList out{QStringLiteral("echo out")};
        // "echo b" is entered last, so it heads the history, and the pane shows only its output,
        // "b\n".
        const QStringList ab{QStringLiteral("echo a"), QStringLiteral("echo b")};
        QTest::newRow("typing in the pane goes to the box") << out << "echo <pane>hi" << "echo hi" << "out\n" << "box";
        // Home puts the caret before "abc", yet the letter typed in the pane is added at the end:
        // "abcd", not "dabc".
        QTest::newRow("at the end of the box") << out << "abc<Home><pane>d" << "abcd" << "out\n" << "box";
        QTest::newRow("backspace in the pane") << out << "abc<pane><BS>" << "ab" << "out\n" << "box";
        // Select all and copy act on the pane's "out\n", while paste goes to the box, line break
        // included.
        QTest::newRow("paste in the pane") << out << "echo <pane><C-a><C-c><C-v>" << "echo out\n" << "out\n" << "box";
        QTest::newRow("enter in the pane runs the line") << out << "echo ran<pane><Enter>" << "" << "ran\n" << "box";
        QTest::newRow("select all and copy stay in the pane") << out << "x<pane><C-a><C-c>" << "x" << "out\n" << "pane";
        QTest::newRow("scroll keys stay in the pane") << out << "x<pane><PgDn><End>" << "x" << "out\n" << "pane";
        QTest::newRow("find stays in the pane") << out << "x<pane><C-f>" << "x" << "out\n" << "find";

        QTest::newRow("ctrl+w: the last word") << out << "echo foo bar<C-w>" << "echo foo " << "out\n" << "box";
        // The blanks before the caret go together with the word in front of them: "echo foo   "
        // becomes "echo ".
        QTest::newRow("ctrl+w: blanks before the caret") << out << "echo foo   <C-w>" << "echo " << "out\n" << "box";
        // Two steps left put the caret after the 'b' of "bar", and only what lies before it is
        // erased, which leaves "echo foo ar".
        QTest::newRow("ctrl+w: inside a word") << out << "echo foo bar<Left><Left><C-w>" << "echo foo ar" << "out\n" << "box";
        QTest::newRow("ctrl+w: a path is one word") << out << "ls /usr/local<C-w>" << "ls " << "out\n" << "box";
        // The first press leaves "one " and the second takes the blank and the word.
        QTest::newRow("ctrl+w twice") << out << "one two<C-w><C-w>" << "" << "out\n" << "box";
        // The whole word comes back with a single undo.
        QTest::newRow("ctrl+w undone") << out << "echo foo<C-w><C-z>" << "echo foo" << "out\n" << "box";

        // Erasing the line by hand ends the walk through the history, so the next arrow starts at
        // the newest entry again.
        QTest::newRow("down after erase: the newest") << ab << "<Down><C-a><BS><Down>" << "echo b" << "b\n" << "box";
        // The walk had reached "echo a", the oldest entry; after the erase, Down gives "echo b"
        // and does not go on from there.
        QTest::newRow("down after erase, from the second") << ab << "<Down><Down><C-a><BS><Down>" << "echo b" << "b\n" << "box";
        QTest::newRow("down after erase walks on") << ab << "<Down><C-a><BS><Down><Down>" << "echo a" << "b\n" << "box";
        QTest::newRow("up after erase: the newest") << ab << "<Down><Down><C-a><BS><Up>" << "echo b" << "b\n" << "box";
        QTest::newRow("up and down walk the list") << ab << "<Down><Down><Up>" << "echo b" << "b\n" << "box";
    }
    void keysOnTheBoxAndThePane()
    {
        QFETCH(QStringList, entered);
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        for (const QString &line : entered)
            enter(line);
        // A script holds at most one <pane>: the keys before it are pressed first, then the click,
        // then the keys after it. Without it the whole script is one part and nothing is clicked.
        const QStringList parts = keys.split(QStringLiteral("<pane>"));
        press(parts.first());
        if (parts.size() > 1) {
            // Sent to the viewport, the child widget that receives the mouse in a scroll area.
            QTest::mouseClick(form().Text2->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            QTRY_VERIFY(form().Text2->hasFocus());
            press(parts.last());
        }
        QTEST(form().Combo1->currentText(), "box");
        QTEST(form().Text2->text(), "pane");
        QWidget *expected = focus == QLatin1String("box")    ? static_cast<QWidget *>(form().Combo1)
                            : focus == QLatin1String("pane") ? static_cast<QWidget *>(form().Text2)
                                                             : form().Text2->findChild<QWidget *>(QStringLiteral("findField"));
        QCOMPARE(QApplication::focusWidget(), expected);
        // Such a script copies after selecting all, so the clipboard must equal the pane's full
        // text.
        if (keys.endsWith(QLatin1String("<C-c>")))
            QCOMPARE(QGuiApplication::clipboard()->text(), form().Text2->text());
        // Left out are the rows that step into the line or undo; in all others that end in the
        // box, the caret must be at the end, ready for typing.
        if (focus == QLatin1String("box") && !keys.contains(QLatin1String("<Left>")) && !keys.contains(QLatin1String("<C-z>")))
            QCOMPARE(edit()->cursorPosition(), form().Combo1->currentText().size());
    }

    // Ctrl+R over a history file of twenty lines, while the settings list
    // the newest ten.
    void historySearch_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("pane");
        QTest::newRow("enter runs the match, 13 entries back") << "<C-r>line 8<Enter>" << "" << "line 8\n";
        QTest::newRow("ctrl+r again goes older") << "<C-r>line 1<C-r><Esc>" << "echo line 18" << "";
        QTest::newRow("typing narrows to the newest") << "<C-r>line 1<C-r>0<Esc>" << "echo line 10" << "";
        QTest::newRow("esc puts the match in the box") << "typed<C-r>line 2<C-r><Esc>x" << "echo line 2x" << "";
        QTest::newRow("ctrl+g leaves the box as it was") << "typed<C-r>line 1<C-g>" << "typed" << "";
        QTest::newRow("a second esc too") << "typed<C-r>line 1<Esc><Esc>" << "typed" << "";
        QTest::newRow("no match") << "typed<C-r>nothing<Esc>" << "typed" << "";
        QTest::newRow("backspace in the query") << "<C-r>line 15<BS><Esc>" << "echo line 19" << "";
    }
    void historySearch()
    {
        QFETCH(QString, keys);
        const QStringList lines = numberedLines("echo line %d", 20);
        QByteArray settings = "[Data]\nXPOS=0\nYPOS=0\n";
        for (int i = 0; i < 10; ++i)
            settings += "COMBO" + QByteArray::number(i) + '=' + lines.at(19 - i).toUtf8() + '\n';
        QVERIFY(testfiles::writeFile(m_fixture->settingsFile(), settings));
        // The folder of the history file need not exist yet, and writing the file does not create
        // it here.
        QVERIFY(QDir().mkpath(QFileInfo(m_fixture->historyFile()).path()));
        QVERIFY(testfiles::writeFile(m_fixture->historyFile(), lines.join(u'\n').toUtf8() + '\n'));
        m_fixture->reopen();
        press(keys);
        QTEST(form().Combo1->currentText(), "box");
        QTEST(form().Text2->text(), "pane");
        QCOMPARE(QApplication::focusWidget(), form().Combo1);
        // Each row has opened the search with Ctrl+R, so the bar is there to be found; it must be
        // hidden again however the search ended.
        QVERIFY(!form().findChild<QWidget *>(QStringLiteral("historySearch"))->isVisible());
    }

    // The search says what it looks for and what it found, to the eye and
    // to a screen reader.
    void historySearchShowsWhereItIs()
    {
        enter(QStringLiteral("echo alpha"));
        enter(QStringLiteral("echo beta"));
        // "alp" skips the newer "echo beta" and finds the older line.
        press(QStringLiteral("<C-r>alp"));
        auto *bar = form().findChild<QWidget *>(QStringLiteral("historySearch"));
        QVERIFY(bar && bar->isVisible());
        auto *query = bar->findChild<QLineEdit *>(QStringLiteral("historySearchField"));
        QCOMPARE(QApplication::focusWidget(), query);
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("historySearchPrompt"))->text(), QStringLiteral("履歴を検索:"));
        // The match already shows in the box while the focus is still in the search field.
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("echo alpha"));
        // Asks the way a screen reader would: the name is the prompt, and the description follows
        // the match as the query changes.
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(query);
        QVERIFY(reader);
        QCOMPARE(reader->text(QAccessible::Name), QStringLiteral("履歴を検索:"));
        QCOMPARE(reader->text(QAccessible::Description), QStringLiteral("echo alpha"));
        // The query is now "alpzz", which no line contains, so the description has to tell that
        // instead of keeping the old match.
        press(QStringLiteral("zz"));
        QCOMPARE(reader->text(QAccessible::Description), QStringLiteral("見つかりません"));
        press(QStringLiteral("<C-g>"));
        QVERIFY(!bar->isVisible());
    }

    // After a restart, while the settings file still lists ten lines.
    void historySearchFindsALine13EntriesBackAfterARestart()
    {
        for (const QString &line : numberedLines("echo w%02d", 15))
            enter(line);
        // Closing the form writes the settings; the wait makes sure that it is gone before the
        // file is read and the form reopened.
        form().close();
        QTRY_VERIFY(!m_fixture->isOpen());
        const QByteArray settings = testfiles::readFile(m_fixture->settingsFile());
        // Of w01 to w15 the ten newest are listed, w15 as COMBO0 down to w06 as COMBO9. With w03
        // absent from the settings, the search below must find it elsewhere.
        QVERIFY(settings.contains("COMBO9=echo w06"));
        QVERIFY(!settings.contains("w03"));
        m_fixture->reopen();
        press(QStringLiteral("<C-r>w03<Enter>"));
        QCOMPARE(form().Text2->text(), QStringLiteral("w03\n"));
    }

    void cdCompletionEntersTheFolder()
    {
        const QString documents = m_fixture->workFolder() + QStringLiteral("/My Documents");
        QVERIFY(QDir().mkpath(documents));
        // A file with the same beginning: were it a candidate too, Tab would stop at "cd My". For
        // cd only the folder counts.
        QVERIFY(testfiles::writeFile(m_fixture->workFolder() + QStringLiteral("/My notes.txt"), "x"));
        press(QStringLiteral("cd My<Tab>"));
        // The blank is not escaped here, unlike after cat, and the line still enters the folder as
        // it stands.
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("cd My Documents/"));
        press(QStringLiteral("<Enter>"));
        QCOMPARE(platform::CurrentDirectory(), documents);
        QCOMPARE(form().Label1->text(), documents);
    }

    // Ctrl+Enter hands the line to the terminal, as it stands, in the
    // current directory; nothing runs hidden and the pane stays.
    void ctrlEnterRunsTheLineInATerminal()
    {
        const QString bin = m_fixture->makeFolder(QStringLiteral("bin"));
        const QString record = m_fixture->appFolder() + QStringLiteral("/record");
        QVERIFY(installRecordingTerminal(bin, record));
        enter(QStringLiteral("echo before"));
        // The folder comes first, so the recording script is found before any real terminal, while
        // the rest of PATH keeps the usual commands within reach.
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_oldPath);
        const QByteArray oldTerminal = qgetenv("TERMINAL");
        // Unset so that a terminal chosen in the tester's own environment cannot be taken instead
        // of the script.
        qunsetenv("TERMINAL");
        // Both kinds of quotes, a variable, a redirection and a comment: the line gives the
        // expected file only if it reaches the shell as one untouched argument.
        const QString line = QStringLiteral("printf '%s|' \"it's\" $0 > out.txt # a comment");
        QTest::keyClicks(form().Combo1, line);
        QTest::keyClick(form().Combo1, Qt::Key_Return, Qt::ControlModifier);
        qputenv("TERMINAL", oldTerminal);
        // The terminal runs on its own, so the test waits for the file that the script writes
        // last.
        QTRY_VERIFY(QFile::exists(record + QStringLiteral(".done")));
        // printf repeats its format for each argument, giving "it's|" and then "/bin/sh|"; the
        // second part shows which shell ran the line.
        QCOMPARE(testfiles::readFile(m_fixture->workFolder() + QStringLiteral("/out.txt")), QByteArray("it's|/bin/sh|"));
        QCOMPARE(testfiles::readFile(record + QStringLiteral(".folder")), QFile::encodeName(m_fixture->workFolder()) + '\n');
        QCOMPARE(form().Text2->text(), QStringLiteral("before\n"));
        QCOMPARE(form().Combo1->currentText(), QString());
        // The newest entry comes first; with "echo before" behind it the count is 2.
        QCOMPARE(form().Combo1->itemText(0), line);
        QCOMPARE(form().Combo1->count(), 2);
    }

    // A line too long to hand over is refused, and is in the history first.
    void ctrlEnterRefusesATooLongLineAfterRecordingIt()
    {
        // The two characters ": " and 131070 more make a line of 131072.
        const QString line = QStringLiteral(": ") + QString(131070, QLatin1Char('x'));
        // Set in one go, as typing it would take more than a hundred thousand key events.
        form().Combo1->setEditText(line);
        QTest::keyClick(form().Combo1, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(form().Text2->text(), console::TooLongLineMessage(line));
        // The box is emptied although nothing ran; the line can be fetched back from the history,
        // where it is the only entry.
        QCOMPARE(form().Combo1->currentText(), QString());
        QCOMPARE(form().Combo1->count(), 1);
        QCOMPARE(form().Combo1->itemText(0), line);
    }

    void ctrlEnterWithoutATerminalSaysSo()
    {
        const QString bin = m_fixture->makeFolder(QStringLiteral("bin"));
        // PATH is a single empty folder, so no terminal can be found through it.
        qputenv("PATH", QFile::encodeName(bin));
        const QByteArray oldTerminal = qgetenv("TERMINAL");
        qunsetenv("TERMINAL");
        QTest::keyClicks(form().Combo1, QStringLiteral("vi notes.txt"));
        QTest::keyClick(form().Combo1, Qt::Key_Return, Qt::ControlModifier);
        qputenv("TERMINAL", oldTerminal);
        QCOMPARE(form().Text2->text(), windows::Form1::NoTerminalMessage());
        // The notice is a single line without a line break at its end, unlike the output of a
        // command.
        QVERIFY(!form().Text2->text().contains(u'\n'));
        // Here the line stays in the box, so it need not be typed again.
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("vi notes.txt"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCommandBox)
#include "tst_commandbox.moc"
