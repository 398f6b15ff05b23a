/*
 * Checks console::Complete, ParseWordAtCaret and CommandIndex against real folders and, for
 * quoting, against /bin/sh. initTestCase builds one fixture tree and points HOME into it, then
 * init makes a fresh CommandIndex over the fixture's PATH before each row. Most tests are tables:
 * the slot ending in _data fills the rows, and the slot of the same name runs once for each. Tests
 * that need other folder contents build a temporary folder of their own, because the rows of the
 * shared tree depend on exactly what initTestCase put there.
 */
#include "console/completion.h"
#include "scratchfilesystem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

using console::Completion;
using console::EditedLine;
using Outcome = console::Completion::Outcome;

namespace {

// Lines in the tables mark the caret with ^ and name the fixture folder {work}.
constexpr QChar kCaret = u'^';

// Turns a table line into what the editor holds: "ls be^" becomes the text "ls be" with caret 5.
// The line must contain a mark, and the first one counts.
EditedLine unmarked(QString marked)
{
    const qsizetype caret = marked.indexOf(kCaret);
    marked.remove(caret, 1);
    return {marked, caret};
}

// The reverse of unmarked. Text and caret end up in one string, so a single comparison checks both
// and a failure shows where the caret went.
QString marked(const EditedLine &line)
{
    QString text = line.text;
    return text.insert(line.caret, kCaret);
}

bool makeFile(const QString &path, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("#!/bin/sh\n");
    file.close();
    // The permissions are set outright after writing, so the umask has no say: 0755 for a command,
    // 0644 for a plain file.
    const QFile::Permissions readWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
    const QFile::Permissions execute = QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    return file.setPermissions(executable ? readWrite | execute : readWrite);
}

// mkpath also succeeds for a folder that exists, so one folder can be filled in several calls, as
// bin1 is with commands first and a plain file after.
bool makeFiles(const QString &folder, const QStringList &names, bool executable)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : names) {
        if (!makeFile(folder + u'/' + name, executable))
            return false;
    }
    return true;
}

// Sets the folder's modification time an hour back, as for a PATH folder left
// alone for a while.
bool age(const QString &folder)
{
    struct stat info;
    if (::stat(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    // With the time an hour back, any later change to the folder's entries moves it by far more
    // than a file system's timestamp granularity. Creating files resets the time, so this has to
    // come after makeFiles.
    const timespec times[2] = {{info.st_atime - 3600, 0}, {info.st_mtime - 3600, 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), times, 0) == 0;
}

// Keeps the order given. The tables compare whole lists, so the names must be written in the order
// the completion offers them.
QStringList names(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *name : list)
        result << QString::fromUtf8(name);
    return result;
}

// What followsPathChanges does to the PATH folders between two queries of the same index.
enum class PathChange { Nothing, AddCommand, RemoveCommand, RenameCommand, AddPlainFile, CreateFolder };

} // namespace

class TestCompletion : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    // The folder that relative names in the tables are looked up in; it also replaces {work}.
    QString m_work;
    QString m_path;
    QByteArray m_savedHome;
    // Optional only so that init can build it anew in place once m_path is known.
    std::optional<console::CommandIndex> m_commands;

    // {work} is replaced before the mark is taken out, so the caret counts the real path. With
    // m_work "/t/work", "{work}/al^" gives "/t/work/al" and caret 10.
    Completion complete(const QString &line)
    {
        QString text = line;
        return console::Complete(unmarked(text.replace(QStringLiteral("{work}"), m_work)), m_work, *m_commands);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        const QString root = m_root.path();
        m_work = root + QStringLiteral("/work");
        // The row "every visible entry" lists this folder in full, so a visible entry added here
        // has to be added there too. Other rows rely on beginnings that match one name only, such
        // as "be" and "ga".
        QVERIFY(makeFiles(m_work, names({"alpha.txt", "alpine.log", "beta", "my file.txt", "it's & more", "cost$5",
                                         ".hidden"}),
                          false));
        // inner.txt is the only visible entry, so "gamma/" completes at once; .secret must not
        // turn that into a choice.
        QVERIFY(makeFiles(m_work + QStringLiteral("/gamma"), names({"inner.txt", ".secret"}), false));
        for (const char *folder : {"apps", "my dir", ".hideout"})
            QVERIFY(QDir(m_work).mkdir(QString::fromUtf8(folder)));
        QVERIFY(QFile::link(m_work + QStringLiteral("/gamma"), m_work + QStringLiteral("/linkdir")));
        // Each name holds something the shell treats specially. The first two characters must
        // differ from name to name, since shellReadsCompletedName types just those and expects a
        // single match.
        QVERIFY(makeFiles(m_work + QStringLiteral("/odd"),
                          names({"it's & more", "cost$5 x", "back\\slash", "say \"hi\"", "star*", "semi;colon",
                                 "~tilde", "#hash", "brace{a,b}", "excl!", "new\nline", "tick`s"}),
                          false));
        // Sorted as text is compared, which differs from byte order past U+E000.
        QVERIFY(makeFiles(m_work + QStringLiteral("/wide"),
                          names({"wz", "w\u00e9", "w\U0001F600", "w\uE000", "wa"}), false));

        // What a cd line completes: folders only, beside a file of a like name.
        const QString places = m_work + QStringLiteral("/places");
        QVERIFY(makeFiles(places, names({"notes.txt", "My Notes.txt"}), false));
        for (const char *folder : {"My Documents", "My Music", "it's here", "say \"hi\" & $x", "notes", ".cache"})
            QVERIFY(QDir(places).mkdir(QString::fromUtf8(folder)));

        // One file and one folder with different first letters, so "~/n" and "~/d" each match one
        // entry.
        QVERIFY(makeFiles(root + QStringLiteral("/home"), names({"notes.md"}), false));
        QVERIFY(QDir(root + QStringLiteral("/home")).mkdir(QStringLiteral("docs")));
        // HOME is changed for the whole process, shells started by the tests included, until
        // cleanupTestCase puts the old value back.
        m_savedHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));

        const QString bin1 = root + QStringLiteral("/bin1");
        const QString bin2 = root + QStringLiteral("/bin2");
        // The beginning "qv" keeps these names apart from the shell's own words, which are
        // completed along with them.
        QVERIFY(makeFiles(bin1, names({"qvalpha", "qvalpine", "qvbeta"}), true));
        QVERIFY(makeFiles(bin1, names({"qvplain"}), false));
        QVERIFY(QFile::link(bin1 + QStringLiteral("/qvalpha"), bin1 + QStringLiteral("/qvlink")));
        // A link that leads nowhere is no command. It shares "qvb" with qvbeta, so the row
        // "command" would become a choice if it were offered.
        QVERIFY(QFile::link(bin1 + QStringLiteral("/missing"), bin1 + QStringLiteral("/qvbroken")));
        QVERIFY(QDir(bin1).mkdir(QStringLiteral("qvdir")));
        // qvalpha is in both folders on purpose: the row "commands, one in both folders" expects
        // it once.
        QVERIFY(makeFiles(bin2, names({"qvalpha", "qvgamma"}), true));
        // The last folder does not exist, so each query also shows that a missing PATH folder does
        // no harm to the others.
        m_path = bin1 + u':' + bin2 + u':' + root + QStringLiteral("/missing");
    }
    void cleanupTestCase() { qputenv("HOME", m_savedHome); }
    // Qt Test calls this before each row, so nothing an index learned in one row can answer for
    // the next.
    void init() { m_commands.emplace(m_path); }

    // value is the word with quotes and escapes resolved, while start is where its raw text
    // begins, an opening quote included. commandName tells whether the word stands where the shell
    // expects a command.
    void readsWordAtCaret_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("start");
        QTest::addColumn<console::QuoteStyle>("openQuote");
        QTest::addColumn<bool>("commandName");
        using Q = console::QuoteStyle;
        QTest::newRow("first word") << "ls" << "ls" << 0 << Q::None << true;
        QTest::newRow("second word") << "ls -l al" << "al" << 6 << Q::None << false;
        QTest::newRow("empty word after a blank") << "ls " << "" << 3 << Q::None << false;
        QTest::newRow("escaped blank") << "ls my\\ f" << "my f" << 3 << Q::None << false;
        // Within single quotes a backslash is an ordinary character, so it stays in the value. The
        // start, 3, is the position of the quote itself.
        QTest::newRow("open single quote") << "ls 'my \\f" << "my \\f" << 3 << Q::Single << false;
        QTest::newRow("closed single quote") << "ls 'my 'f" << "my f" << 3 << Q::None << false;
        // Within double quotes the backslash goes before a quote but stays before a letter:
        // "a\"b\c reads as a"b\c.
        QTest::newRow("open double quote") << "ls \"a\\\"b\\c" << "a\"b\\c" << 3 << Q::Double << false;
        QTest::newRow("quotes side by side") << "ls a'b'\"c\"d" << "abcd" << 3 << Q::None << false;
        QTest::newRow("after ;") << "ls;ca" << "ca" << 3 << Q::None << true;
        QTest::newRow("after |") << "ls | ca" << "ca" << 5 << Q::None << true;
        QTest::newRow("after &&") << "ls&&ca" << "ca" << 4 << Q::None << true;
        QTest::newRow("after ||") << "ls || ca" << "ca" << 6 << Q::None << true;
        QTest::newRow("after &") << "ls & ca" << "ca" << 5 << Q::None << true;
        QTest::newRow("after (") << "(ca" << "ca" << 1 << Q::None << true;
        QTest::newRow("after if") << "if ca" << "ca" << 3 << Q::None << true;
        QTest::newRow("after !") << "! ca" << "ca" << 2 << Q::None << true;
        // Quoting takes away the reserved meaning, so 'if' is a plain command name here and the
        // next word is its argument, unlike in the row "after if".
        QTest::newRow("after a quoted if") << "'if' ca" << "ca" << 5 << Q::None << false;
        QTest::newRow("after an assignment") << "LANG=C ca" << "ca" << 7 << Q::None << true;
        QTest::newRow("redirection target") << "ls >ou" << "ou" << 4 << Q::None << false;
        // The 2 belongs to the operator, not to a word, so the word starts after ">>" at 6.
        QTest::newRow("redirection with a number") << "ls 2>>ou" << "ou" << 6 << Q::None << false;
        // A redirection and its target do not use up the command position: the next word is still
        // the command.
        QTest::newRow("after a redirection") << "2>x ca" << "ca" << 4 << Q::None << true;
        // The blanks inside $(...) separate no words of the outer command. The substitution runs
        // from 5 to 13, and the word at the caret starts at 15.
        QTest::newRow("after a substitution") << "echo $(ls a b) c" << "c" << 15 << Q::None << false;
        QTest::newRow("after a backquote") << "echo `ls a` c" << "c" << 12 << Q::None << false;
    }
    void readsWordAtCaret()
    {
        QFETCH(QString, line);
        const console::WordAtCaret word = console::ParseWordAtCaret(line, line.size());
        QTEST(word.value, "value");
        QTEST(int(word.start), "start");
        QTEST(word.openQuote, "openQuote");
        QTEST(word.commandName, "commandName");
        // Holds for the rows after a substitution as well: what stands earlier in the line does
        // not count against the word at the caret.
        QVERIFY(word.literal);
    }

    // Candidates are filled only for Choices, and NothingToComplete leaves line and caret as they
    // were. A finished file or command is followed by a blank; a folder ends in a slash with no
    // blank, so that typing can go on inside it.
    void completes_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("candidates");
        const QStringList none;
        const Outcome N = Outcome::NothingToComplete;
        const Outcome C = Outcome::Completed;
        const Outcome S = Outcome::Choices;

        QTest::newRow("command") << "qvb^" << C << "qvbeta ^" << none;
        QTest::newRow("command in the second PATH folder") << "qvg^" << C << "qvgamma ^" << none;
        QTest::newRow("command through a link") << "qvl^" << C << "qvlink ^" << none;
        QTest::newRow("built-in") << "ech^" << C << "echo ^" << none;
        QTest::newRow("reserved word") << "whi^" << C << "while ^" << none;
        QTest::newRow("dot built-in") << ".^" << C << ". ^" << none;
        // The line grows by what the candidates share: qvalpha and qvalpine agree up to "qvalp".
        QTest::newRow("commands, one in both folders")
            << "qva^" << S << "qvalp^" << names({"qvalpha", "qvalpine"});
        QTest::newRow("built-ins, nothing in common")
            << "ex^" << S << "ex^" << names({"exec", "exit", "export"});
        QTest::newRow("file not executable") << "qvp^" << N << "qvp^" << none;
        // Folders carry execute bits too, so the mode alone does not make an entry a command.
        QTest::newRow("folder on PATH") << "qvd^" << N << "qvd^" << none;
        QTest::newRow("no command") << "qvz^" << N << "qvz^" << none;
        QTest::newRow("command in an open quote") << "'qvb^" << C << "'qvbeta' ^" << none;
        QTest::newRow("command after |") << "ls | qvb^" << C << "ls | qvbeta ^" << none;
        QTest::newRow("command after &&") << "ls && qvb^" << C << "ls && qvbeta ^" << none;
        QTest::newRow("command after ;") << "ls;qvb^" << C << "ls;qvbeta ^" << none;
        QTest::newRow("command after an assignment") << "LANG=C qvb^" << C << "LANG=C qvbeta ^" << none;

        QTest::newRow("second word is a file") << "qvbeta qvb^" << N << "qvbeta qvb^" << none;
        QTest::newRow("file") << "ls be^" << C << "ls beta ^" << none;
        QTest::newRow("folder") << "ls ga^" << C << "ls gamma/^" << none;
        QTest::newRow("link to a folder") << "ls li^" << C << "ls linkdir/^" << none;
        QTest::newRow("in a folder") << "ls gamma/in^" << C << "ls gamma/inner.txt ^" << none;
        QTest::newRow("files") << "ls al^" << S << "ls alp^" << names({"alpha.txt", "alpine.log"});
        QTest::newRow("files and a folder")
            << "ls a^" << S << "ls a^" << names({"alpha.txt", "alpine.log", "apps/"});
        QTest::newRow("every visible entry")
            << "ls ^" << S << "ls ^"
            << names({"alpha.txt", "alpine.log", "apps/", "beta", "cost$5", "gamma/", "it's & more", "linkdir/",
                      "my dir/", "my file.txt", "odd/", "places/", "wide/"});
        QTest::newRow("no file") << "ls zz^" << N << "ls zz^" << none;
        // Strings compare by UTF-16 unit: U+1F600 starts with 0xD83D and so comes before U+E000.
        // In UTF-8 its first byte is 0xF0 against 0xEE, which would put it last.
        QTest::newRow("sorted as text, not as bytes")
            << "ls wide/^" << S << "ls wide/w^" << names({"wa", "wz", "w\u00e9", "w\U0001F600", "w\uE000"});
        QTest::newRow("redirection target") << "ls > al^" << S << "ls > alp^" << names({"alpha.txt", "alpine.log"});
        QTest::newRow("after a numbered redirection") << "ls 2>al^" << S << "ls 2>alp^"
                                                       << names({"alpha.txt", "alpine.log"});

        QTest::newRow("blank escaped") << "ls my\\ f^" << C << "ls my\\ file.txt ^" << none;
        // "my dir/" and "my file.txt" share "my " with its blank, which has to be written escaped
        // to stay in the word.
        QTest::newRow("common part with a blank")
            << "ls m^" << S << "ls my\\ ^" << names({"my dir/", "my file.txt"});
        // The lone backslash is taken as the start of an escape, so the result has one backslash
        // before the blank, not two.
        QTest::newRow("dangling backslash")
            << "ls my\\^" << S << "ls my\\ ^" << names({"my dir/", "my file.txt"});
        QTest::newRow("open single quote") << "ls 'my f^" << C << "ls 'my file.txt' ^" << none;
        QTest::newRow("open double quote") << "ls \"my f^" << C << "ls \"my file.txt\" ^" << none;
        // The quote stays open after a folder, since more of the path may follow; after a file it
        // is closed.
        QTest::newRow("folder in an open quote") << "ls 'my d^" << C << "ls 'my dir/^" << none;
        QTest::newRow("common part in an open quote")
            << "ls 'm^" << S << "ls 'my ^" << names({"my dir/", "my file.txt"});
        QTest::newRow("special characters") << "ls it^" << C << "ls it\\'s\\ \\&\\ more ^" << none;
        // Single quotes cannot contain a single quote, so the name closes them, adds \' and opens
        // them again.
        QTest::newRow("quote in single quotes") << "ls 'it^" << C << "ls 'it'\\''s & more' ^" << none;
        // A dollar would still start a variable within double quotes, so it gets a backslash
        // there.
        QTest::newRow("dollar in double quotes") << "ls \"co^" << C << "ls \"cost\\$5\" ^" << none;

        QTest::newRow("hidden file left out") << "ls gamma/^" << C << "ls gamma/inner.txt ^" << none;
        QTest::newRow("hidden file after a dot") << "ls gamma/.^" << C << "ls gamma/.secret ^" << none;
        QTest::newRow("hidden entries") << "ls .hid^" << S << "ls .hid^" << names({".hidden", ".hideout/"});

        // The lookup goes to HOME, but the line keeps the tilde as typed.
        QTest::newRow("home file") << "ls ~/n^" << C << "ls ~/notes.md ^" << none;
        QTest::newRow("home folder") << "ls ~/d^" << C << "ls ~/docs/^" << none;
        QTest::newRow("home entries") << "ls ~/^" << S << "ls ~/^" << names({"docs/", "notes.md"});
        // In quotes the tilde is an ordinary character, so this looks for a folder named "~" in
        // the working folder.
        QTest::newRow("quoted tilde is a name") << "ls '~/n^" << N << "ls '~/n^" << none;

        // A slash makes the first word a path instead of a name to find on PATH. beta is offered
        // although it is not executable.
        QTest::newRow("first word with ./") << "./be^" << C << "./beta ^" << none;
        QTest::newRow("first word in a folder") << "gamma/in^" << C << "gamma/inner.txt ^" << none;
        QTest::newRow("first word absolute") << "{work}/al^" << S << "{work}/alp^"
                                             << names({"alpha.txt", "alpine.log"});
        QTest::newRow("first word in home") << "~/d^" << C << "~/docs/^" << none;

        QTest::newRow("caret before a pipe") << "ls be^ | wc" << C << "ls beta ^ | wc" << none;
        QTest::newRow("caret before an argument") << "qvb^ alpha" << C << "qvbeta ^ alpha" << none;
        // Only the part before the caret is completed. "ga" becomes "gamma/", and the "mma" after
        // the caret is kept as it stands.
        QTest::newRow("caret inside a word") << "ls ga^mma" << C << "ls gamma/^mma" << none;
        QTest::newRow("caret before a word, choices") << "ls al^ x" << S << "ls alp^ x"
                                                      << names({"alpha.txt", "alpine.log"});

        QTest::newRow("empty line") << "^" << N << "^" << none;
        QTest::newRow("blank line") << "  ^" << N << "  ^" << none;
        QTest::newRow("comment") << "ls # al^" << N << "ls # al^" << none;
        // HOME holds notes.md, which "n" would match, so it is the unexpanded variable that stops
        // the completion here.
        QTest::newRow("variable") << "ls $HOME/n^" << N << "ls $HOME/n^" << none;
        // The caret is still inside the substitution. The next row closes it first and completes
        // as usual.
        QTest::newRow("open substitution") << "echo $(ls al^" << N << "echo $(ls al^" << none;
        QTest::newRow("after a substitution") << "echo $(ls al) be^" << C << "echo $(ls al) beta ^" << none;

        // The program's own cd reads its line as it stands: folders only, nothing escaped.
        QTest::newRow("cd, a blank") << "cd places/My D^" << C << "cd places/My Documents/^" << none;
        // The blank in the common part is written bare, where the row for ls above needs a
        // backslash.
        QTest::newRow("cd, common part with a blank")
            << "cd places/M^" << S << "cd places/My ^" << names({"My Documents/", "My Music/"});
        QTest::newRow("cd, a quote") << "cd places/it^" << C << "cd places/it's here/^" << none;
        QTest::newRow("cd, double quotes and a dollar")
            << "cd places/sa^" << C << "cd places/say \"hi\" & $x/^" << none;
        // notes.txt begins the same way, but as a file it is left out, so a single folder remains
        // and there is no choice.
        QTest::newRow("cd, a file beside a folder") << "cd places/no^" << C << "cd places/notes/^" << none;
        QTest::newRow("cd, every visible folder")
            << "cd places/^" << S << "cd places/^"
            << names({"My Documents/", "My Music/", "it's here/", "notes/", "say \"hi\" & $x/"});
        QTest::newRow("cd, hidden folder after a dot") << "cd places/.^" << C << "cd places/.cache/^" << none;
        QTest::newRow("cd, only files") << "cd gamma/in^" << N << "cd gamma/in^" << none;
        QTest::newRow("cd in capitals") << "CD places/My D^" << C << "CD places/My Documents/^" << none;
        QTest::newRow("cd, a folder with a blank") << "cd my^" << C << "cd my dir/^" << none;
        QTest::newRow("cd, absolute") << "cd {work}/places/My M^" << C << "cd {work}/places/My Music/^" << none;
        QTest::newRow("cd, home") << "cd ~/d^" << C << "cd ~/docs/^" << none;
        QTest::newRow("cd, home file") << "cd ~/n^" << N << "cd ~/n^" << none;
        // The quote counts as part of the name, and no folder's name begins with one.
        QTest::newRow("cd, a quote is a name") << "cd 'pla^" << N << "cd 'pla^" << none;
        // One blank separates cd from its path. The second belongs to the path, and no folder here
        // has a name that begins with a blank.
        QTest::newRow("cd, a second blank is part of the path") << "cd  pla^" << N << "cd  pla^" << none;
        QTest::newRow("cd, text after the caret") << "cd pla^ces" << C << "cd places/^ces" << none;
    }
    void completes()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        const Completion completion = complete(line);
        QTEST(completion.outcome, "outcome");
        // The completed line holds the real path, so {work} has to be replaced in the expected
        // text too.
        QCOMPARE(marked(completion.line), expected.replace(QStringLiteral("{work}"), m_work));
        QTEST(completion.candidates, "candidates");
    }

    // The choice is written as the candidate list shows it: unescaped, and with the slash for a
    // folder.
    void completesWithChoice_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("expected");
        QTest::newRow("file") << "ls al^" << "alpine.log" << "ls alpine.log ^";
        QTest::newRow("folder") << "ls a^" << "apps/" << "ls apps/^";
        QTest::newRow("command") << "qva^" << "qvalpha" << "qvalpha ^";
        QTest::newRow("after a dangling backslash") << "ls my\\^" << "my dir/" << "ls my\\ dir/^";
        QTest::newRow("in an open quote") << "ls 'm^" << "my file.txt" << "ls 'my file.txt' ^";
        QTest::newRow("text after the caret") << "ls al^ | wc" << "alpha.txt" << "ls alpha.txt ^ | wc";
        QTest::newRow("cd") << "cd places/M^" << "My Music/" << "cd places/My Music/^";
    }
    void completesWithChoice()
    {
        QFETCH(QString, line);
        QFETCH(QString, choice);
        const Completion completion = complete(line);
        QCOMPARE(completion.outcome, Outcome::Choices);
        const qsizetype index = completion.candidates.indexOf(choice);
        // indexOf gives -1 for a choice that was not offered, which must not reach
        // lineWithCandidate.
        QVERIFY(index >= 0);
        QTEST(marked(completion.lineWithCandidate(index)), "expected");

        // Choosing from the line shown with the common part gives the same line.
        const Completion again = console::Complete(completion.line, m_work, *m_commands);
        QCOMPARE(again.outcome, Outcome::Choices);
        QCOMPARE(again.lineWithCandidate(again.candidates.indexOf(choice)), completion.lineWithCandidate(index));
    }

    // The shell reads back the name the completion wrote, in each quoting.
    void shellReadsCompletedName_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        // Read from disk, which works because Qt Test runs initTestCase before it asks for any
        // rows.
        const QStringList odd = QDir(m_work + QStringLiteral("/odd")).entryList(QDir::Files);
        // Without this count, a name missing from the folder would drop its rows unnoticed. It has
        // to follow the list in initTestCase.
        QCOMPARE(odd.size(), 12);
        for (const QString &name : odd) {
            // No quote, an open single quote and an open double quote: three rows for each of the
            // 12 names, 36 in all.
            for (const char *quote : {"", "'", "\""}) {
                // Two characters are enough to single out a name and can be typed unescaped: "~"
                // and "#" are special only at the start of a word, and here "odd/" comes before
                // them.
                const QString start = QString::fromUtf8(quote) + QStringLiteral("odd/") + name.left(2);
                // The line break in one of the names is shown as \n to keep the row's title on one
                // line.
                QTest::addRow("%s %s", quote, qPrintable(QString(name).replace(u'\n', QStringLiteral("\\n"))))
                    << QStringLiteral("printf '%s\\n' ") + start + kCaret << name;
            }
        }
    }
    void shellReadsCompletedName()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        const Completion completion = complete(line);
        QCOMPARE(completion.outcome, Outcome::Completed);
        QProcess shell;
        shell.setWorkingDirectory(m_work);
        // printf repeats its format for each argument, so a name that fell apart into two words
        // would print two lines and fail the comparison below.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), completion.line.text});
        QVERIFY(shell.waitForFinished());
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), QStringLiteral("odd/") + name + u'\n');
    }

    // Each change touches one folder, so one new scan is expected and the untouched folders must
    // not add to it. A plain file costs a scan as well: it changes the folder's time though not
    // its commands.
    void followsPathChanges_data()
    {
        QTest::addColumn<PathChange>("change");
        QTest::addColumn<bool>("aged");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<int>("scans"); // folders scanned again; -1 when the clock decides
        using C = PathChange;
        QTest::newRow("nothing") << C::Nothing << true << names({"qvone", "qvother"}) << 0;
        QTest::newRow("command added") << C::AddCommand << true << names({"qvone", "qvother", "qvtwo"}) << 1;
        QTest::newRow("command removed") << C::RemoveCommand << true << names({"qvother"}) << 1;
        QTest::newRow("command renamed") << C::RenameCommand << true << names({"qvother", "qvuno"}) << 1;
        QTest::newRow("plain file added") << C::AddPlainFile << true << names({"qvone", "qvother"}) << 1;
        QTest::newRow("folder created") << C::CreateFolder << true << names({"qvlate", "qvone", "qvother"}) << 1;
        // The folder is not aged here, so its time may be the same before and after the change.
        // The command still has to appear; only the number of scans is left open.
        QTest::newRow("added just after the scan")
            << C::AddCommand << false << names({"qvone", "qvother", "qvtwo"}) << -1;
    }
    void followsPathChanges()
    {
        QFETCH(PathChange, change);
        QFETCH(bool, aged);
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("first"));
        const QString second = dir.filePath(QStringLiteral("second"));
        const QString later = dir.filePath(QStringLiteral("later"));
        QVERIFY(makeFiles(first, names({"qvone"}), true));
        QVERIFY(makeFiles(second, names({"qvother"}), true));
        // Done before the index exists, so that its first scan already sees the old times.
        if (aged) {
            QVERIFY(age(first));
            QVERIFY(age(second));
        }
        // The folder "later" is on the path but does not exist yet; only CreateFolder makes it.
        console::CommandIndex index(first + u':' + second + u':' + later);
        // This query makes the index read the folders, so the count taken next is the baseline for
        // the difference checked at the end.
        QCOMPARE(index.namesStartingWith(u"qv"), names({"qvone", "qvother"}));
        const int scansBefore = index.folderScans();

        switch (change) {
        case PathChange::Nothing:
            break;
        case PathChange::AddCommand:
            QVERIFY(makeFile(first + QStringLiteral("/qvtwo"), true));
            break;
        case PathChange::RemoveCommand:
            QVERIFY(QFile::remove(first + QStringLiteral("/qvone")));
            break;
        case PathChange::RenameCommand:
            QVERIFY(QFile::rename(first + QStringLiteral("/qvone"), first + QStringLiteral("/qvuno")));
            break;
        case PathChange::AddPlainFile:
            QVERIFY(makeFile(first + QStringLiteral("/qvdata"), false));
            break;
        case PathChange::CreateFolder:
            QVERIFY(makeFiles(later, names({"qvlate"}), true));
            break;
        }
        // The same index is asked again without being told of the change: it has to notice by
        // itself.
        QTEST(index.namesStartingWith(u"qv"), "commands");
        QFETCH(int, scans);
        if (scans >= 0)
            QCOMPARE(index.folderScans() - scansBefore, scans);
    }

    // Names whose common beginning ends inside a character: Tab never
    // writes half of one.
    void commonBeginningKeepsWholeCharacters_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("expected");
        // In UTF-16 the names begin with D842 DFB7 and D842 DF9F. Comparing unit by unit would
        // leave a lone D842 in common, so the expected line gains nothing.
        QTest::newRow("surrogate pairs of one high half")
            << names({"\U00020BB7\u91CE\u5BB6.txt", "\U00020B9F\u8CAC.txt"}) << "ls ^";
        QTest::newRow("emoji after a common letter") << names({"p\U0001F600a", "p\U0001F601b"}) << "ls p^";
        // The counterpart: both halves of the pair are shared, so the whole character is written.
        QTest::newRow("a whole pair in common") << names({"\U0001F600a", "\U0001F600b"}) << "ls \U0001F600^";
    }
    void commonBeginningKeepsWholeCharacters()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(makeFiles(dir.path(), files, false));
        // The temporary folder is passed as the working folder here, in place of m_work.
        const Completion completion = console::Complete(unmarked(QStringLiteral("ls ^")), dir.path(), *m_commands);
        QCOMPARE(completion.outcome, Outcome::Choices);
        QCOMPARE(marked(completion.line), expected);
        // Fails on a lone surrogate anywhere in the line, whatever the comparison above made of
        // it.
        QVERIFY(completion.line.text.isValidUtf16());
    }

    // A name with a byte that is no UTF-8 beside names in U+E000..U+FFFF,
    // created in an order that an inconsistent comparison sorts wrong on a
    // tmpfs: the names that decode are offered in order, and their common
    // beginning is nothing.
    void rawByteNamesSortConsistently()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ScratchFileSystem scratch(dir.filePath(QStringLiteral("fs")), "1m");
        QVERIFY2(scratch.isMounted(), qPrintable(scratch.error()));
        const QByteArray folder = QFile::encodeName(scratch.path());
        // The names are bytes because one of them is not valid UTF-8. The literals are split
        // before the digits 1 and 2, since a hex escape takes in every hex digit that follows it.
        for (const QByteArray &name : {QByteArray("\xEF\xBD\xB1\xEF\xBE\x9D\xEF\xBD\xB9\xEF\xBD\xB0\xEF\xBE\x84" "2.txt"),
                                       QByteArray("\xFF.txt"),
                                       QByteArray("\xEF\xBD\xB2\xEF\xBE\x8D\xEF\xBE\x9E\xEF\xBE\x9D\xEF\xBE\x84.txt"),
                                       QByteArray("\xEF\xBD\xB1\xEF\xBE\x9D\xEF\xBD\xB9\xEF\xBD\xB0\xEF\xBE\x84" "1.txt")}) {
            // Opened through the system call so that the bytes reach the file system unchanged,
            // without passing through a QString.
            const int fd = ::open((folder + '/' + name).constData(), O_CREAT | O_WRONLY, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        const Completion completion = console::Complete(unmarked(QStringLiteral("ls ^")), scratch.path(), *m_commands);
        QCOMPARE(completion.outcome, Outcome::Choices);
        QCOMPARE(marked(completion.line), QStringLiteral("ls ^"));
        QStringList decodable = completion.candidates;
        // Drops the name that does not decode, so the test does not depend on how it is shown.
        // removeIf keeps the order of the rest, and that order is what is checked.
        decodable.removeIf([](const QString &name) { return !name.startsWith(QChar(0xFF71)) && !name.startsWith(QChar(0xFF72)); });
        QCOMPARE(decodable, names({"\uFF71\uFF9D\uFF79\uFF70\uFF841.txt", "\uFF71\uFF9D\uFF79\uFF70\uFF842.txt",
                                   "\uFF72\uFF8D\uFF9E\uFF9D\uFF84.txt"}));
    }

    // Sorted means by QString's own comparison. The words picked below cover both built-ins and
    // reserved words, and a failure names the one that is missing.
    void shellWordsAreSorted()
    {
        const QStringList &words = console::CommandIndex::shellWords();
        QVERIFY(std::is_sorted(words.begin(), words.end()));
        for (const char *word : {".", ":", "cd", "export", "ulimit", "wait", "if", "esac", "done"})
            QVERIFY2(words.contains(QString::fromUtf8(word)), word);
    }
};

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestCompletion)
#include "tst_completion.moc"
