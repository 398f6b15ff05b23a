/*
 * Runs typed lines through the console code against an in-memory screen and compares what is left:
 * pane text, history, directory caption and the process's own current directory. A test fills
 * ScreenFixture, enters a line, waits on the event loop until the command has ended, then checks
 * the values. The current directory and environment variables such as HOME and ComSpec belong to
 * the whole process, so init() and cleanup() give each row a fresh folder. Tests that change a
 * variable put it back before comparing results, because a failed check leaves the test function
 * at once.
 */
#include "console/commandconsole.h"
#include "console/commandrun.h"
#include "console/consolescreen.h"
#include "screen/commandoutput.h"
#include "platform/drives.h"
#include "platform/launcher.h"
#include "platform/tempfile.h"

#include "otheruser.h"
#include "sharedfolder.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <optional>

#include <sys/stat.h>

namespace {

// The three controls of the main window, as plain values.
struct ScreenFixture : console::ConsoleScreen, screen::CommandOutput
{
    QString command;
    QStringList history;
    // The presets for pane and label are markers. A test that still finds "previous output" or
    // "previous label" knows that the line did not touch that control, which an empty preset could
    // not tell apart from a cleared one.
    QByteArray output = "previous output";
    QString label = QStringLiteral("previous label");
    QByteArray notices;
    // Set by both ways a command's output can end, setOutput() and endOutput(). It lets a test
    // tell output that has arrived so far from output that is complete.
    bool ended = false;
    // Declared last on purpose: members are destroyed in reverse order, so the run goes away while
    // the strings it may still report into exist. It holds on to this very object, so a fixture
    // has to stay where it was built.
    console::CommandRun run{*this};

    QString commandText() const override { return command; }
    void setCommandText(const QString &text) override { command = text; }
    int historyCount() const override { return int(history.size()); }
    QString historyItem(int index) const override { return history.at(index); }
    void insertHistoryItem(int index, const QString &text) override { history.insert(index, text); }
    void removeHistoryItem(int index) override { history.removeAt(index); }
    // Messages are stored as UTF-8, the form command output arrives in, so that one byte array can
    // be compared whichever way the text came.
    void setOutputText(const QString &text) override { output = text.toUtf8(); }
    void setDirectoryCaption(const QString &directory) override { label = directory; }
    screen::CommandOutput &commandOutput() override { return *this; }
    console::CommandRun &commandRun() override { return run; }

    // Delivers a finished command's output in one piece, replacing what the pane held. The other
    // way is beginOutput(), some appendOutput() calls and endOutput(). Either way the preset text
    // goes, so a command that prints nothing leaves an empty pane.
    void setOutput(QByteArray utf8, const screen::OutputEnd &, QByteArrayView lines) override
    {
        output = std::move(utf8);
        // The view does not own its bytes, so they are copied while the call lasts.
        notices = lines.toByteArray();
        ended = true;
    }
    void beginOutput() override { output.clear(); }
    void appendOutput(QByteArrayView utf8) override { output.append(utf8); }
    void endOutput(const screen::OutputEnd &, QByteArrayView lines) override
    {
        notices = lines.toByteArray();
        ended = true;
    }

    // Enters line and lets the event loop run until its command has ended.
    void enter(const QString &line)
    {
        // The line is placed in the box first because ExecuteCommandLine() gets just the screen
        // and the key. 13 is the carriage return that stands for Enter.
        command = line;
        console::ExecuteCommandLine(*this, 13);
        // The condition is tested before any waiting, so a line handled without a process returns
        // at once. A minute is the ceiling for the others. QVERIFY returns from this helper, not
        // from the calling test, which therefore still reaches the lines that restore the
        // environment.
        QVERIFY(QTest::qWaitFor([this] { return !run.isRunning(); }, 60000));
    }
};

// Every file in folder, by name, with its content.
QMap<QString, QByteArray> filesIn(const QString &folder)
{
    // A map orders its entries by name, so two folders compare equal whatever order the file
    // system lists them in.
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    // Hidden files are included so that a stray dot file left by a run shows up as a difference.
    // Subfolders are not looked into.
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        QFile file(dir.filePath(name));
        // A file that cannot be opened gets a marker as its content, which keeps it from passing
        // for an empty one.
        files.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return files;
}

// Creates folder, with parents where needed, and gives it two known files. The lines of d.txt are
// out of order so that sorting shows: pear, apple, fig becomes apple, fig, pear. The text in
// keep.txt is there to be overwritten by a redirection.
void seedFolder(const QString &folder)
{
    QVERIFY(QDir().mkpath(folder));
    // Deduction turns the literals into plain character pointers, so both pairs have the same type
    // although their strings differ in length. The loop over a braced list needs that.
    for (const auto &[name, content] : {std::pair{"keep.txt", "old\n"}, std::pair{"d.txt", "pear\napple\nfig\n"}}) {
        QFile file(QDir(folder).filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // write() returns the number of bytes taken, so a short write fails here rather than later
        // as a puzzling difference; for keep.txt the count is 4.
        QCOMPARE(file.write(content), qint64(qstrlen(content)));
    }
}

// Turns a string into a list of one-character entries, a short way to write a history:
// letters("ab") is the list "a", "b", with "a" at index 0, the newest place.
QStringList letters(const char *chars)
{
    QStringList list;
    for (const char *c = chars; *c; ++c)
        list << QString(QLatin1Char(*c));
    return list;
}

} // namespace

// Each row of a table-driven test runs between its own init() and cleanup(). Qt Test calls a _data
// slot before init(), when m_dir holds nothing, so the tables give folders relative to the test
// folder and the test bodies make them absolute.
class TestConsole : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    QString m_startDirectory;

private Q_SLOTS:
    void initTestCase()
    {
        // Lines are run by the interpreter this variable names. Setting it here makes /bin/sh
        // serve all the tests; a test that points it elsewhere has to set it back to this value.
        qputenv("ComSpec", "/bin/sh");
        m_startDirectory = platform::CurrentDirectory();
    }
    void init()
    {
        // A new folder for each row means that files made by one row, such as the marker in
        // lineLength(), cannot be mistaken for the work of the next.
        m_dir.emplace();
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("sub"))));
        // The folder's name starts with a blank. It is the target of "cd  x" with two blanks: the
        // first blank separates, and the rest, " x", is taken literally as the path.
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("sub/ x"))));
        platform::ChangeDirectory(m_dir->filePath(QStringLiteral("sub")));
    }
    void cleanup()
    {
        // The process steps out before the folder is deleted; otherwise it would be left standing
        // in a directory that no longer exists.
        platform::ChangeDirectory(m_startDirectory);
        m_dir.reset();
    }

    // The rows expect three outcomes: "cd" in either case, alone or followed by a blank, is a
    // directory line; a colon in second place makes a drive line; the rest are commands. The near
    // misses matter most, because they decide what reaches the interpreter.
    void classifiesLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<console::LineKind>("kind");
        using K = console::LineKind;
        QTest::newRow("CD ..") << "CD .." << K::Directory;
        QTest::newRow("Cd ..") << "Cd .." << K::Directory;
        QTest::newRow("cd alone") << "cd" << K::Directory;
        QTest::newRow("CD alone") << "CD" << K::Directory;
        // A tab does not count as the separating blank, so this line is left to the interpreter,
        // which splits words at tabs itself.
        QTest::newRow("cd with a tab") << "cd\tx" << K::Command;
        QTest::newRow("cd..") << "cd.." << K::Command;
        QTest::newRow("cd backslash") << "cd\\" << K::Command;
        QTest::newRow("blank before cd") << " cd x" << K::Command;
        QTest::newRow("two blanks") << "cd  x" << K::Directory;
        QTest::newRow("cd and blank") << "cd " << K::Directory;
        QTest::newRow("one character") << "d" << K::Command;
        // What precedes the colon need not be a letter. The position decides: the colon in ":d"
        // comes first, so that line is a command.
        QTest::newRow("digit colon") << "1:" << K::Drive;
        QTest::newRow("d:") << "d:" << K::Drive;
        QTest::newRow("D:\\temp") << "D:\\temp" << K::Drive;
        QTest::newRow("colon first") << ":d" << K::Command;
        QTest::newRow("empty") << "" << K::Command;
        QTest::newRow("dir") << "dir" << K::Command;
    }
    void classifiesLines()
    {
        QFETCH(QString, line);
        QFETCH(console::LineKind, kind);
        QCOMPARE(console::ClassifyLine(line), kind);
    }

    // The newest entry stands at index 0 and the full list holds ten. A line already present moves
    // to the top instead of being added twice, and equality is exact, down to case and trailing
    // blanks.
    void keepsHistory_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("empty list") << QStringList() << "dir" << QStringList{QStringLiteral("dir")};
        QTest::newRow("new line on four") << letters("abcd") << "n" << letters("nabcd");
        // Ten entries and a new one: "n" goes on top and the oldest, "j", drops off the end, so
        // the length stays ten.
        QTest::newRow("new line on full list") << letters("abcdefghij") << "n" << letters("nabcdefghi");
        // "f" leaves index 5 and returns at index 0. The list does not grow, so nothing falls off,
        // and the others keep their order.
        QTest::newRow("sixth entry moves up") << letters("abcdefghij") << "f" << letters("fabcdeghij");
        QTest::newRow("already on top") << letters("abc") << "a" << letters("abc");
        QTest::newRow("oldest moves up") << letters("abcdefghij") << "j" << letters("jabcdefghi");
        QTest::newRow("case counts") << QStringList{QStringLiteral("dir")} << "DIR"
                                     << QStringList{QStringLiteral("DIR"), QStringLiteral("dir")};
        QTest::newRow("trailing blank counts") << QStringList{QStringLiteral("dir")} << "dir "
                                               << QStringList{QStringLiteral("dir "), QStringLiteral("dir")};
        QTest::newRow("empty line") << QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")} << ""
                                    << QStringList{QString(), QStringLiteral("a"), QStringLiteral("b")};
        // One of the two equal entries is removed, the one nearer the top: a x b x c becomes a b x
        // c, then x goes in front, giving x a b x c.
        QTest::newRow("two equal below the top") << letters("axbxc") << "x" << letters("xabxc");
    }
    void keepsHistory()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, line);
        QFETCH(QStringList, after);
        ScreenFixture screen;
        screen.history = before;
        screen.command = line;
        console::AddToHistory(screen);
        QCOMPARE(screen.history, after);
        QCOMPARE(screen.command, line); // the box's text is left to the caller
    }

    void ignoresKeysOtherThanEnter_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("letter") << int('a');
        // The line feed is not accepted in place of the carriage return, although both are often
        // called Enter.
        QTest::newRow("line feed") << 10;
        QTest::newRow("escape") << 27;
        // Minus 13 shows that the sign counts and the key is not reduced to its magnitude.
        QTest::newRow("negative") << -13;
    }
    void ignoresKeysOtherThanEnter()
    {
        QFETCH(int, key);
        ScreenFixture screen;
        screen.command = QStringLiteral("echo hi");
        console::ExecuteCommandLine(screen, qint16(key));
        QCOMPARE(screen.command, QStringLiteral("echo hi"));
        QVERIFY(screen.history.isEmpty());
        QCOMPARE(screen.output, QByteArray("previous output"));
        QCOMPARE(screen.label, QStringLiteral("previous label"));
    }

    // Every line ends with an empty box and the line on top of the history.
    void dispatches_data()
    {
        // The three columns together tell how a line was handled. Kept output with a directory
        // means a move done without a command, new output with a directory means a command that
        // ran, and an empty directory means a refusal.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QByteArray>("output"); // what the pane holds afterwards
        QTest::addColumn<QString>("directory"); // relative to the test folder; empty: label unchanged
        const QByteArray kept("previous output");
        QTest::newRow("command") << "echo hi" << QByteArray("hi\n") << "sub";
        QTest::newRow("empty line") << "" << QByteArray() << "sub";
        QTest::newRow("CD ..") << "CD .." << kept << ".";
        QTest::newRow("Cd ..") << "Cd .." << kept << ".";
        QTest::newRow("cd x with two blanks") << "cd  x" << kept << "sub/ x";
        // Without a blank this is a command name the shell does not know. The text in front of the
        // message depends on the shell, so the test looks for this part inside the output.
        QTest::newRow("cd.. goes to the shell") << "cd.." << QByteArray("cd..: not found") << "sub";
        QTest::newRow("cd alone goes home") << "cd" << kept << ".";
        // A drive line by its colon in second place, but an accepted one: the caption is set while
        // the directory stays where it was.
        QTest::newRow("drive slash") << "/:" << kept << "sub";
        // The expected text is composed from the console's own functions, so this row fixes how
        // the parts are joined, by a line feed. The drive rows below fix the wording of the first
        // part.
        QTest::newRow("cd nosuch") << "cd nosuch"
                                   << (console::CommandFailureMessage(QStringLiteral("cd nosuch")) + QLatin1Char('\n')
                                       + console::DirectoryRefusalReason(console::DirectoryRefusal::Missing))
                                          .toUtf8()
                                   << "";
        QTest::newRow("cd and blank goes home") << "cd " << kept << ".";
        QTest::newRow("cd with quotes") << "cd \"..\"" << kept << ".";
        QTest::newRow("e:") << "e:" << QByteArray("'e:' コマンドは受け付けません") << "";
        QTest::newRow("1:") << "1:" << QByteArray("'1:' コマンドは受け付けません") << "";
        QTest::newRow("d:\\temp") << "d:\\temp" << QByteArray("'d:\\temp' コマンドは受け付けません") << "";
    }
    void dispatches()
    {
        QFETCH(QString, line);
        QFETCH(QByteArray, output);
        QFETCH(QString, directory);
        ScreenFixture screen;
        // Starting with two entries lets a final size of 3 prove that exactly one was added.
        screen.history = letters("ab");
        const QByteArray oldHome = qgetenv("HOME");
        // Bare "cd" goes to the home folder, so HOME has to name a folder the test knows, not that
        // of the user running it.
        qputenv("HOME", QFile::encodeName(m_dir->path()));
        screen.enter(line);
        qputenv("HOME", oldHome);

        QCOMPARE(screen.command, QString());
        QCOMPARE(screen.history.value(0), line);
        QCOMPARE(screen.history.size(), 3);
        if (output.endsWith("not found"))
            QVERIFY2(screen.output.contains(output), screen.output.constData());
        else
            QCOMPARE(screen.output, output);
        // cleanPath() resolves the "." of the table, turning the test folder followed by "/." into
        // the plain folder path that the caption shows.
        const QString expected = directory.isEmpty()
                                     ? QStringLiteral("previous label")
                                     : QDir::cleanPath(m_dir->filePath(directory));
        QCOMPARE(screen.label, expected);
        if (!directory.isEmpty())
            QCOMPARE(platform::CurrentDirectory(), expected);
        else
            QCOMPARE(platform::CurrentDirectory(), m_dir->filePath(QStringLiteral("sub")));
    }

    void cdTildeGoesToTheHomeFolder_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("directory"); // relative to the test folder, the home folder here
        QTest::newRow("cd ~") << "cd ~" << ".";
        QTest::newRow("cd ~/sub") << "cd ~/sub" << "sub";
    }
    void cdTildeGoesToTheHomeFolder()
    {
        QFETCH(QString, line);
        QFETCH(QString, directory);
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_dir->path()));
        // The walk starts at the root because in sub, where init() leaves the process, "cd ~/sub"
        // would end where it began.
        platform::ChangeDirectory(QDir::rootPath());
        ScreenFixture screen;
        screen.enter(line);
        qputenv("HOME", oldHome);
        QCOMPARE(screen.label, QDir::cleanPath(m_dir->filePath(directory)));
        QCOMPARE(screen.history.value(0), line);
    }

    // The line goes to the interpreter as it was typed, nothing added: the
    // pane and the files the line writes are what `/bin/sh -c LINE` gives run
    // directly in a folder alike.
    void runsAsTyped_data()
    {
        // The rows are lines that would change meaning if anything were appended. A closing
        // backslash would escape the next character, a comment would swallow the addition, and
        // "echo 1" with ">f" put directly after it would turn the printed digit into a descriptor
        // number.
        QTest::addColumn<QString>("line");
        QTest::newRow("redirection to a file") << "echo new > keep.txt";
        QTest::newRow("sort into a file") << "sort d.txt > sorted.txt";
        QTest::newRow("standard error to /dev/null") << "echo x; ls /nonexistent 2>/dev/null";
        QTest::newRow("printf, then a trailing backslash") << "printf abc; echo x\\";
        QTest::newRow("a trailing backslash") << "echo foo\\";
        QTest::newRow("a comment") << "echo one; echo two #c";
        QTest::newRow("ends in a digit") << "echo 1";
        QTest::newRow("ends in a blank and a digit") << "echo x 2";
        // Here the line rearranges the interpreter's own descriptors, so the text sent to standard
        // error has to turn up in the pane just as in the direct run.
        QTest::newRow("exec joins standard error") << "exec 2>&1; echo e >&2";
    }
    void runsAsTyped()
    {
        QFETCH(QString, line);
        const QString direct = m_dir->filePath(QStringLiteral("direct"));
        const QString ours = m_dir->filePath(QStringLiteral("ours"));
        // Both folders start out identical, so any difference found later comes from the way the
        // line was run.
        seedFolder(direct);
        seedFolder(ours);

        QProcess shell;
        shell.setWorkingDirectory(direct);
        // The pane shows both streams as one, so the reference run has to merge them too.
        shell.setProcessChannelMode(QProcess::MergedChannels);
        // With the null device as input, a command that reads finds the end at once instead of
        // waiting.
        shell.setStandardInputFile(QProcess::nullDevice());
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), line});
        QVERIFY(shell.waitForFinished());
        const QByteArray printed = shell.readAll();

        platform::ChangeDirectory(ours);
        ScreenFixture screen;
        screen.enter(line);
        QCOMPARE(screen.output, printed);
        // The whole folder is compared, not just the file the line names, so a file left behind or
        // a changed keep.txt fails the row as well.
        QCOMPARE(filesIn(ours), filesIn(direct));
        QCOMPARE(screen.history.value(0), line);
    }

    // A line runs when the argument the kernel is given for it, its UTF-8
    // bytes and the terminating NUL, fits the kernel's 131,072 bytes; any
    // longer line is refused with the too-long message, never run cut and
    // never failed with the generic message. Either way it is in the history.
    void lineLength_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("accepted");
        const qsizetype longest = platform::kArgumentLimit - 1;
        // The line creates the file "ran" and then hands the padding to ":", which ignores its
        // arguments. The length can thus be chosen freely without changing what the line does.
        const QString head = QStringLiteral("touch ran; : ");
        // Builds a line of exactly the given number of UTF-8 bytes. The head is 13 plain
        // characters, so 40,000 bytes need 39,987 x's; with a 3-byte tail the longest line has
        // 131,055 x's and still comes to 131,071 bytes.
        const auto padded = [&](qsizetype bytes, const QString &tail = QString()) {
            return head + QString(bytes - head.size() - tail.toUtf8().size(), QLatin1Char('x')) + tail;
        };
        QTest::newRow("40,000 characters") << padded(40000) << true;
        QTest::newRow("131,071 bytes: the longest line") << padded(longest) << true;
        QTest::newRow("131,072 bytes: one byte over") << padded(longest + 1) << false;
        QTest::newRow("the longest line ending in a digit") << padded(longest, QStringLiteral("7")) << true;
        QTest::newRow("ending in a digit, one byte over") << padded(longest + 1, QStringLiteral("7")) << false;
        QTest::newRow("the longest line, a 3-byte character last") << padded(longest, QStringLiteral("あ")) << true;
        QTest::newRow("a 3-byte character last, one byte over") << padded(longest + 1, QStringLiteral("あ")) << false;
        // Shows that bytes are counted and not characters: 13 plus 50,003 characters is well below
        // the limit, but at 3 bytes each they make 150,022 bytes.
        QTest::newRow("50,003 hiragana") << QStringLiteral("touch ran; : ") + QString(50003, QChar(0x3042)) << false;
        QTest::newRow("131,072 characters") << padded(platform::kArgumentLimit) << false;
        QTest::newRow("far over the limit") << padded(4 * platform::kArgumentLimit) << false;
        // References count as the interpreter gets them, expanded.
        QTest::newRow("fits until a reference is expanded")
            << padded(longest - 100, QStringLiteral("%QUORVEL_TEST_LONG_VALUE%")) << false;
        // The reference has 25 characters and its value 150, so expanding adds 125 bytes. This
        // line grows from 130,871 to 130,996 and fits; the row before grows from 130,971 to
        // 131,096 and passes the 131,071 allowed.
        QTest::newRow("fits with a reference expanded")
            << padded(longest - 200, QStringLiteral("%QUORVEL_TEST_LONG_VALUE%")) << true;
    }
    void lineLength()
    {
        QFETCH(QString, line);
        QFETCH(bool, accepted);
        // The value has to be set before the line is entered, since the length that counts is the
        // one after expansion.
        qputenv("QUORVEL_TEST_LONG_VALUE", QByteArray(150, 'v'));
        ScreenFixture screen;
        screen.history = letters("ab");
        screen.enter(line);
        qunsetenv("QUORVEL_TEST_LONG_VALUE");
        QCOMPARE(screen.command, QString());
        QCOMPARE(screen.history.value(0), line);
        QCOMPARE(screen.history.size(), 3);
        // The marker file shows whether the line ran.
        if (accepted) {
            // The name is relative to the current directory, which is this row's own sub folder.
            // On failure just the first 200 bytes are printed, as a message could otherwise carry
            // the whole padding.
            QVERIFY2(QFile::exists(QStringLiteral("ran")), screen.output.left(200).constData());
            return;
        }
        QCOMPARE(QString::fromUtf8(screen.output), console::TooLongLineMessage(line));
        QCOMPARE(screen.label, QStringLiteral("previous label"));
        QVERIFY(!QFile::exists(QStringLiteral("ran")));
    }

    // The message says how many bytes a line may have: the kernel's limit
    // less the NUL.
    void tooLongLineMessage_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("message");
        // The message quotes the first 40 characters of the line and then an ellipsis: "echo "
        // takes 5 of them, which leaves 35 of the repeated character. The cut is made by
        // characters, so a 3-byte one is not split.
        QTest::newRow("Japanese") << QStringLiteral("echo ") + QString(200000, QChar(0x3042))
                                  << QStringLiteral("'echo ") + QString(35, QChar(0x3042))
                                         + QStringLiteral("…' コマンドが長すぎるため受け付けません（131071 バイトまで）");
        QTest::newRow("ending in a digit") << QStringLiteral("echo ") + QString(200000, QLatin1Char('1'))
                                           << QStringLiteral("'echo ") + QString(35, QLatin1Char('1'))
                                                  + QStringLiteral("…' コマンドが長すぎるため受け付けません（131071 バイトまで）");
    }
    void tooLongLineMessage()
    {
        QFETCH(QString, line);
        QFETCH(QString, message);
        QCOMPARE(console::TooLongLineMessage(line), message);
    }

    // A cd line whose literal path is no folder is read as a shell user
    // means it. The test folder is the home folder; each row starts in sub.
    void cdAsAShellReadsIt_data()
    {
        QTest::addColumn<QString>("before");    // entered first, when not empty
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("directory"); // where it ends, relative to the test folder
        QTest::addColumn<QByteArray>("output"); // the pane afterwards
        const QByteArray kept("previous output");
        QTest::newRow("double quotes") << "" << "cd \"../My Documents\"" << "My Documents" << kept;
        QTest::newRow("single quotes") << "" << "cd '../My Documents'" << "My Documents" << kept;
        QTest::newRow("a backslash") << "" << "cd ../My\\ Documents" << "My Documents" << kept;
        QTest::newRow("a variable") << "" << "cd $HOME/src" << "src" << kept;
        QTest::newRow("a variable in braces") << "" << "cd \"${HOME}/My Documents\"" << "My Documents" << kept;
        // The literal path would be " ..", which does not exist, so the shell's reading applies
        // and both blanks merely separate. In dispatches() the folder " x" does exist, and there
        // the literal path wins.
        QTest::newRow("two blanks") << "" << "cd  .." << "." << kept;
        QTest::newRow("a trailing blank") << "" << "cd .. " << "." << kept;
        QTest::newRow("a comment") << "" << "cd .. #up" << "." << kept;
        QTest::newRow("the previous directory") << "cd ../src" << "cd -" << "sub" << kept;
        QTest::newRow("the previous of a shell-read cd") << "cd \"../My Documents\"" << "cd -" << "sub" << kept;
        QTest::newRow("bare cd") << "" << "cd" << "." << kept;
        QTest::newRow("bare CD") << "" << "CD" << "." << kept;
        // Unquoted, an unset variable leaves no word at all, so the line equals a bare "cd" and
        // goes home. The quoted empty word in the next row is still an argument and leads nowhere
        // else.
        QTest::newRow("a variable that is empty") << "" << "cd $QUORVEL_TEST_UNSET" << "." << kept;
        QTest::newRow("an empty word stays") << "" << "cd \"\"" << "sub" << kept;
        // More than one command: the line runs, and the directory follows the
        // one the interpreter ended in.
        QTest::newRow("cd && pwd") << "" << "cd ../src && pwd" << "src" << QByteArray("{work}/src\n");
        QTest::newRow("cd; ls") << "" << "cd ../src; ls" << "src" << QByteArray("made.txt\n");
        // The pane is expected empty rather than kept. That is how these rows show that the
        // interpreter ran the line, although it printed nothing.
        QTest::newRow("cd twice") << "" << "cd ..; cd src" << "src" << QByteArray();
        QTest::newRow("a failing command after cd") << "" << "cd ../src && false" << "src" << QByteArray();
        // exit ends the interpreter on the spot, so nothing placed after the line would get to
        // run. The directory reached has to be learned all the same.
        QTest::newRow("exit after cd") << "" << "cd ../src; exit 3" << "src" << QByteArray();
        QTest::newRow("a cd that fails after one that did") << ""
                                                           << "cd ..; cd nosuch 2>/dev/null" << "." << QByteArray();
        QTest::newRow("a cd that fails first") << "" << "cd nosuch 2>/dev/null || pwd" << "sub" << QByteArray("{work}/sub\n");
        QTest::newRow("the previous directory, then a command") << "cd ../src" << "cd - >/dev/null; pwd" << "sub"
                                                                << QByteArray("{work}/sub\n");
        // A semicolon, even quoted, makes it a line of commands: it runs.
        QTest::newRow("a semicolon in quotes") << "" << "cd \"../a;b\"" << "a;b" << QByteArray();
        // "-P ../src" is not one path but an option and a path, so the line is left to the
        // interpreter, as the emptied pane shows.
        QTest::newRow("two words") << "" << "cd -P ../src" << "src" << QByteArray();
    }
    void cdAsAShellReadsIt()
    {
        QFETCH(QString, before);
        QFETCH(QString, line);
        QFETCH(QString, directory);
        QFETCH(QByteArray, output);
        for (const char *folder : {"My Documents", "src", "a;b"})
            QVERIFY(QDir().mkpath(m_dir->filePath(QLatin1String(folder))));
        // seedFolder() is used as a source of files: its two are moved to where the rows need
        // them. Afterwards src holds made.txt and nothing else, which is exactly what the "cd; ls"
        // row expects to be printed.
        seedFolder(m_dir->filePath(QStringLiteral("made")));
        QVERIFY(QFile::rename(m_dir->filePath(QStringLiteral("made/keep.txt")), m_dir->filePath(QStringLiteral("src/made.txt"))));
        QVERIFY(QFile::rename(m_dir->filePath(QStringLiteral("made/d.txt")), m_dir->filePath(QStringLiteral("sub/file.txt"))));
        const QByteArray oldHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(m_dir->path()));
        ScreenFixture screen;
        if (!before.isEmpty())
            screen.enter(before);
        // Wipes what the first line may have written, so that kept output speaks for the line
        // under test alone.
        screen.output = "previous output";
        screen.enter(line);
        qputenv("HOME", oldHome);

        const QString expected = QDir::cleanPath(m_dir->filePath(directory));
        // replace() changes the array it is called on, so it works on a copy. The placeholder
        // stands for the test folder, whose path was not yet known when the table was filled.
        QCOMPARE(screen.output, QByteArray(output).replace("{work}", QFile::encodeName(m_dir->path())));
        QCOMPARE(platform::CurrentDirectory(), expected);
        QCOMPARE(screen.label, expected);
        QCOMPARE(screen.history.value(0), line);
        QCOMPARE(screen.command, QString());
    }

    // The program follows the interpreter out of a folder removed meanwhile.
    void followsOutOfARemovedFolder()
    {
        const QString gone = m_dir->filePath(QStringLiteral("gone"));
        QVERIFY(QDir().mkpath(gone));
        ScreenFixture screen;
        screen.enter(QStringLiteral("cd ") + gone);
        QCOMPARE(platform::CurrentDirectory(), gone);
        // The folder is removed while the process is standing in it, so the next line starts from
        // a directory that is gone.
        QVERIFY(QDir(gone).removeRecursively());
        // The second command makes this a line for the interpreter, so the program has to take
        // over the directory the interpreter ended in instead of moving by itself.
        screen.enter(QStringLiteral("cd ..; true"));
        QCOMPARE(platform::CurrentDirectory(), QDir::cleanPath(m_dir->path()));
    }

    // A cd that still fails says so with the designed message, and why on a
    // second line. The test folder is the home folder.
    void cdFailureSaysWhy_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<console::DirectoryRefusal>("why");
        using R = console::DirectoryRefusal;
        QTest::newRow("no such folder") << "cd nosuch" << R::Missing;
        QTest::newRow("no such folder, quoted") << "cd \"no such\"" << R::Missing;
        QTest::newRow("no such folder, a variable") << "cd $HOME/nosuch" << R::Missing;
        QTest::newRow("below a missing folder") << "cd nosuch/deeper" << R::Missing;
        QTest::newRow("a file") << "cd file.txt" << R::NotAFolder;
        QTest::newRow("a file, quoted") << "cd 'file.txt'" << R::NotAFolder;
        // The path fails at file.txt, which exists but cannot contain anything, so the reason is
        // the file and not the missing x.
        QTest::newRow("below a file") << "cd file.txt/x" << R::NotAFolder;
        QTest::newRow("no previous directory") << "cd -" << R::NoPrevious;
    }
    void cdFailureSaysWhy()
    {
        QFETCH(QString, line);
        QFETCH(console::DirectoryRefusal, why);
        // The temporary object creates an empty file.txt in sub and closes it at the end of the
        // statement.
        QVERIFY(QFile(QStringLiteral("file.txt")).open(QIODevice::WriteOnly));
        const QByteArray oldHome = qgetenv("HOME");
        const QByteArray oldPrevious = qgetenv("OLDPWD");
        qputenv("HOME", QFile::encodeName(m_dir->path()));
        // With OLDPWD inherited from whoever started the tests, "cd -" would have somewhere to go
        // and the last row could not fail as expected.
        qunsetenv("OLDPWD");
        ScreenFixture screen;
        screen.enter(line);
        qputenv("HOME", oldHome);
        qputenv("OLDPWD", oldPrevious);
        QCOMPARE(QString::fromUtf8(screen.output),
                 console::CommandFailureMessage(line) + QLatin1Char('\n') + console::DirectoryRefusalReason(why));
        QCOMPARE(screen.label, QStringLiteral("previous label"));
        QCOMPARE(platform::CurrentDirectory(), m_dir->filePath(QStringLiteral("sub")));
        QCOMPARE(screen.history.value(0), line);
    }

    // A folder the user may not enter, tried as the other user.
    void cdWithoutPermissionSaysWhy_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("literal") << "cd locked";
        QTest::newRow("quoted") << "cd \"locked\"";
        QTest::newRow("below it") << "cd locked/inner";
    }
    void cdWithoutPermissionSaysWhy()
    {
        QFETCH(QString, line);
        SharedFolder shared;
        QVERIFY(shared.isValid());
        QVERIFY(QDir().mkpath(shared.filePath(QStringLiteral("locked/inner"))));
        // Access is left to the owner alone, so the other user can see that "locked" is there but
        // can neither enter it nor reach "inner" below it.
        QVERIFY(QFile::setPermissions(shared.filePath(QStringLiteral("locked")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString expected = console::CommandFailureMessage(line) + QLatin1Char('\n')
                                 + console::DirectoryRefusalReason(console::DirectoryRefusal::NoPermission);
        // The outcome comes back as a number for the check below: 1 for a wrong message, 2 for a
        // directory that changed although the cd was refused, 0 when both are right.
        const int result = runAsOtherUser([&] {
            platform::ChangeDirectory(shared.path());
            ScreenFixture screen;
            screen.enter(line);
            if (QString::fromUtf8(screen.output) != expected) {
                qWarning("%s", screen.output.constData());
                return 1;
            }
            return platform::CurrentDirectory() == shared.path() ? 0 : 2;
        });
        QCOMPARE(result, 0);
    }

    void theReasonsDiffer()
    {
        using R = console::DirectoryRefusal;
        const QStringList reasons{console::DirectoryRefusalReason(R::Missing), console::DirectoryRefusalReason(R::NotAFolder),
                                  console::DirectoryRefusalReason(R::NoPermission), console::DirectoryRefusalReason(R::NoPrevious)};
        // A set drops duplicates, so a size of 4 means that no two reasons share a text. The line
        // after it rules out a reason with no text.
        QCOMPARE(QSet<QString>(reasons.begin(), reasons.end()).size(), 4);
        QVERIFY(!reasons.contains(QString()));
    }

    void a40000CharacterLineRunsWhole()
    {
        // The marker is printed by the very end of the line, so a line cut anywhere in the padding
        // would lose it.
        const QString line = QStringLiteral(": ") + QString(40000, QLatin1Char('x')) + QStringLiteral("; echo END-MARKER");
        ScreenFixture screen;
        screen.enter(line);
        QCOMPARE(screen.output, QByteArray("END-MARKER\n"));
    }

    void commandsRunInTheCurrentDirectory()
    {
        ScreenFixture screen;
        screen.enter(QStringLiteral("cd .."));
        screen.enter(QStringLiteral("pwd"));
        QCOMPARE(screen.output, QFile::encodeName(m_dir->path()) + '\n');
    }

    void failureOfTheRunnerShowsTheMessage()
    {
        // An interpreter that does not exist makes the start itself fail, which is a different
        // case from a command that runs and reports an error.
        qputenv("ComSpec", "/nonexistent/interpreter");
        ScreenFixture screen;
        screen.enter(QStringLiteral("echo hi"));
        qputenv("ComSpec", "/bin/sh");
        QCOMPARE(screen.output, QByteArray("'echo hi' コマンドは受け付けません"));
        QCOMPARE(screen.label, QStringLiteral("previous label"));
        // A line that could not be started is still remembered, so it can be picked again.
        QCOMPARE(screen.history, QStringList{QStringLiteral("echo hi")});
        QCOMPARE(screen.command, QString());
    }

    // Someone holds every name the search draws. Where the capture file
    // needs a name, the line fails with the program's message instead of
    // searching for ever; where it needs none, the line runs.
    void plantedNamesEndWithTheFailureMessage_data()
    {
        QTest::addColumn<bool>("nameless");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("drawn");
        // No name is drawn at all when the file can do without one, so the planted files do not
        // get in the way.
        QTest::newRow("without a name") << true << QByteArray("hi\n") << 0;
        // The number of draws equals the limit on tries, which proves that the search stopped
        // there and neither gave up early nor went on.
        QTest::newRow("under a name") << false << QByteArray("'echo hi' コマンドは受け付けません")
                                      << platform::kTemporaryNameTries;
    }
    void plantedNamesEndWithTheFailureMessage()
    {
        QFETCH(bool, nameless);
        QFETCH(QByteArray, output);
        QFETCH(int, drawn);
        QTemporaryDir temporary;
        // Temporary files now go to a folder of this test's own, where the planted names are the
        // sole entries and any leftover can be seen.
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        const QStringList planted{QStringLiteral("radAAAAA.tmp"), QStringLiteral("radBBBBB.tmp")};
        for (const QString &name : planted) {
            QFile file(temporary.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        int draws = 0;
        // The source hands out the two planted names in turn: draws 0, 1 and 2 give A, B and A
        // again, so whatever is drawn is already taken. It refers to local variables, so the old
        // source has to be back before this function ends.
        const platform::TempNameSource old =
            platform::SetTempNameSourceForTesting([&] { return planted.at(draws++ % planted.size()); });
        const bool allowed = platform::SetNamelessFilesForTesting(nameless);
        ScreenFixture screen;
        screen.enter(QStringLiteral("echo hi"));
        platform::SetNamelessFilesForTesting(allowed);
        platform::SetTempNameSourceForTesting(old);
        qunsetenv("TMPDIR");
        QCOMPARE(screen.output, output);
        QCOMPARE(draws, drawn);
        // A line that failed leaves the label as it was; one that ran shows the folder.
        QCOMPARE(screen.label == QStringLiteral("previous label"), !nameless);
        QCOMPARE(screen.command, QString());
        // The listing is sorted by name, as is the planted list. Equality means that the planted
        // files survived and no capture file was left beside them.
        QCOMPARE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), planted);
    }

    // Enter returns while the command runs; the label is set at its end.
    void startingReturnsWhileTheCommandRuns()
    {
        ScreenFixture screen;
        // The sleep outlasts the longest wait below, so the command cannot end by itself while the
        // test looks at the running state.
        screen.command = QStringLiteral("echo started; sleep 100");
        console::ExecuteCommandLine(screen, 13);
        QVERIFY(screen.run.isRunning());
        QCOMPARE(screen.command, QString());
        QCOMPARE(screen.history, QStringList{QStringLiteral("echo started; sleep 100")});
        QCOMPARE(screen.label, QStringLiteral("previous label"));
        // Output reaches the pane while the command is still running; waiting for the exact text
        // also shows that the preset was cleared first.
        QVERIFY(QTest::qWaitFor([&] { return screen.output == "started\n"; }, 60000));
        QVERIFY(!screen.ended);
        QSignalSpy finished(&screen.run, &console::CommandRun::finished);
        screen.run.stop();
        // No event loop runs between stop() and this check, so the signal has to be sent, once,
        // before stop() returns.
        QCOMPARE(finished.size(), 1);
        QVERIFY(!screen.run.isRunning());
        QVERIFY(screen.ended);
        QCOMPARE(screen.output, QByteArray("started\n"));
        // A stopped command ends like any other as far as the caption is concerned: the folder is
        // shown and the output so far stays.
        QCOMPARE(screen.label, m_dir->filePath(QStringLiteral("sub")));
    }

    // A line that waited for a command's end runs as the box's would; the box
    // keeps what was typed since.
    void aWaitingLineLeavesTheBox()
    {
        ScreenFixture screen;
        screen.command = QStringLiteral("typed meanwhile");
        // The line is passed as an argument instead of being read from the box, which is why the
        // box can keep its text. It enters the history just as a typed one does.
        console::RunWaitingLine(screen, QStringLiteral("echo waited"));
        QVERIFY(QTest::qWaitFor([&] { return !screen.run.isRunning(); }, 60000));
        QCOMPARE(screen.output, QByteArray("waited\n"));
        QCOMPARE(screen.history, QStringList{QStringLiteral("echo waited")});
        QCOMPARE(screen.command, QStringLiteral("typed meanwhile"));
        console::RunWaitingLine(screen, QStringLiteral("cd .."));
        // No wait is needed here: a cd that needs no command is done by the time the call returns.
        QCOMPARE(screen.label, m_dir->path());
        QCOMPARE(screen.command, QStringLiteral("typed meanwhile"));
    }

    void vanishedDirectoryKeepsTheOutput()
    {
        // The label cannot be read back after the command ran: the command's
        // output stays and the label keeps its caption.
        QVERIFY(QDir(m_dir->filePath(QStringLiteral("sub"))).removeRecursively());
        ScreenFixture screen;
        screen.enter(QStringLiteral("echo ran"));
        // The end of the output is compared because the shell may first complain that it cannot
        // find its working directory.
        QVERIFY2(screen.output.endsWith("ran\n"), screen.output.constData());
        QCOMPARE(screen.label, QStringLiteral("previous label"));
        QCOMPARE(screen.command, QString());
    }
};

// No window is needed, but an application object is: waiting in enter() and the processes depend
// on its event loop.
QTEST_GUILESS_MAIN(TestConsole)
#include "tst_console.moc"
