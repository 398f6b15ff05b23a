/*
 * Drives the save dialog through the menu action fsav and checks how it opens, how it treats typed
 * names and patterns, and what reaches the disk from the output pane Text2. As the dialog blocks
 * its caller, the user's part is played by callbacks registered with WhenModalOpens() before the
 * action is triggered. A save can raise further modals, the question before a replacement and the
 * message after a failure; their callbacks are registered inside the first one, ahead of the key
 * press that brings them up. savingKeepsTheFile() goes round the dialog and calls
 * WriteOutputFile() directly, to compare the file's inode data before and after.
 */
#include "formfixture.h"
#include "modaldriver.h"
#include "otheruser.h"
#include "permissionchecks.h"
#include "testfiles.h"

#include "dialogs/savefiledialog.h"
#include "dialogs/saveoutput.h"
#include "pane/outputpane.h"
#include "platform/drives.h"
#include "windows/form1.h"
#include "windows/frmmenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testfiles::entriesOf;
using testfiles::readFile;
using testfiles::writeFile;


// Answers the question that comes before a file is replaced.
void answerReplaceQuestion(QMessageBox::StandardButton answer, bool *asked)
{
    // The answer comes later, when the box appears, so the variable behind asked has to outlive
    // the dialog. A modal that is no message box leaves *asked false; that one, and a box without
    // the wanted button, is closed so that the blocked caller can go on.
    WhenModalOpens([answer, asked](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        *asked = box != nullptr;
        if (box && box->button(answer))
            box->button(answer)->click();
        else
            modal->close();
    });
}

} // namespace

class TestSaveOutput : public QObject
{
    Q_OBJECT

    std::optional<FormFixture> m_fixture;
    windows::Form1 &form() { return m_fixture->form(); }
    QString inAppFolder(const QString &name) const { return m_fixture->appFolder() + QLatin1Char('/') + name; }

    // The tests count on this returning after the dialog has ended, since they look at files and
    // captured values right after the call.
    void chooseSave() { windows::frmMenu::Get(form()).fsav->trigger(); }

private Q_SLOTS:
    void init()
    {
        m_fixture.emplace();
        // A check that fails here makes Qt Test skip the test function.
        QVERIFY(m_fixture->isReady());
    }
    void cleanup() { m_fixture.reset(); }

    void dialogAsOpened()
    {
        // Away from the screen's centre, where a dialog that ignored the main
        // window would land as well.
        form().move(20, 30);
        OpenedFileDialog seen;
        WhenModalOpens([&](QWidget *modal) {
            seen = LookAtFileDialog(modal);
            modal->close();
        });
        chooseSave();
        QVERIFY(seen.found);
        QCOMPARE(seen.title, QStringLiteral("ファイルを保存する"));
        QCOMPARE(seen.directory, m_fixture->appFolder());
        QCOMPARE(seen.nameField, QStringLiteral("*.txt"));
        // Both entries carry the same (*.*) and differ in behaviour: the first lists by the
        // pattern in the name field, the second lists everything, see listFollowsThePattern().
        QCOMPARE(seen.nameFilters, (QStringList{QStringLiteral("ﾌｧｲﾙ (*.*)"), QStringLiteral("すべてのﾌｧｲﾙ (*.*)")}));
        QCOMPARE(seen.selectedNameFilter, QStringLiteral("ﾌｧｲﾙ (*.*)"));
        // With no default suffix Qt adds nothing to a name typed without an extension, which
        // typedNameIsUsedAsTyped() depends on.
        QCOMPARE(seen.defaultSuffix, QString());
        QVERIFY(seen.saving);
        QVERIFY(seen.confirmsOverwrite);
        QVERIFY(seen.qtOwnDialog);
        // Owned by the hidden menu form, yet shown, modal and over the main window.
        QCOMPARE(seen.parent, &windows::frmMenu::Get());
        QVERIFY(!windows::frmMenu::Get().isVisible());
        QVERIFY(seen.visible);
        QCOMPARE(seen.modality, Qt::ApplicationModal);
        // Centred on the main window as far as the screen allows.
        QRect expected(QPoint(), seen.frame.size());
        expected.moveCenter(form().frameGeometry().center());
        // QRect::right() is left + width - 1, hence the + 1. On a screen from 0 to 1023 a dialog
        // 600 wide may start at 1023 - 600 + 1 = 424 at most, and its last column is then 1023. A
        // centred position left of the screen is moved to the screen's left edge.
        expected.moveLeft(qBound(seen.screen.left(), expected.left(), seen.screen.right() - expected.width() + 1));
        expected.moveTop(qBound(seen.screen.top(), expected.top(), seen.screen.bottom() - expected.height() + 1));
        const QPoint offset = seen.frame.topLeft() - expected.topLeft();
        // Halving odd sizes can round either way, so an offset of up to two pixels passes; a
        // larger one is printed as x,y.
        QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
        QVERIFY(seen.screen.contains(seen.frame));
    }

    void secondSaveOpensInTheApplicationFolderAgain()
    {
        const QString other = m_fixture->makeFolder(QStringLiteral("other"));
        WhenModalOpens([&](QWidget *modal) { EnterInFileDialog(modal, other + QStringLiteral("/first.txt")); });
        chooseSave();
        // Proves that the first save really went to the other folder; otherwise the second dialog
        // opening in the application folder would say nothing.
        QVERIFY(QFile::exists(other + QStringLiteral("/first.txt")));
        OpenedFileDialog seen;
        WhenModalOpens([&](QWidget *modal) {
            seen = LookAtFileDialog(modal);
            modal->close();
        });
        chooseSave();
        QCOMPARE(seen.directory, m_fixture->appFolder());
        QCOMPARE(seen.nameField, QStringLiteral("*.txt"));
    }

    // An installed copy cannot write beside itself: the dialog opens where
    // its first proposal can be saved.
    void unwritableApplicationFolderOpensWhereSavingWorks_data()
    {
        QTest::addColumn<QString>("held"); // below the application folder; "-": not writable
        QTest::addColumn<QString>("expected"); // "home" or "held"
        // The rows give the order of preference: a held folder that can be written to wins, and
        // the home folder steps in when the held one is read-only or absent.
        QTest::newRow("held folder writable") << QStringLiteral("held") << QStringLiteral("held");
        QTest::newRow("held folder read-only") << QStringLiteral("-") << QStringLiteral("home");
        QTest::newRow("no held folder") << QString() << QStringLiteral("home");
    }
    void unwritableApplicationFolderOpensWhereSavingWorks()
    {
        QFETCH(QString, held);
        QFETCH(QString, expected);
        const QString home = m_fixture->makeFolder(QStringLiteral("home"));
        // "-" stands for a folder that is created and then made read-only, an empty name for no
        // held folder at all. Any other name is created and stays writable.
        const QString heldPath = held == QLatin1String("-")  ? m_fixture->makeFolder(QStringLiteral("locked"))
                                 : held.isEmpty()            ? QString()
                                                             : m_fixture->makeFolder(held);
        if (held == QLatin1String("-"))
            QVERIFY(QFile::setPermissions(heldPath, QFile::ReadOwner | QFile::ExeOwner));
        form().setSavePath(heldPath);
        const QByteArray oldHome = qgetenv("HOME");
        // QDir::homePath() reads HOME on Unix, so the home folder becomes one inside the fixture
        // and the real one is not involved.
        qputenv("HOME", QFile::encodeName(home));
        const QFile::Permissions appModes = QFile::permissions(m_fixture->appFolder());
        // Comes after the last makeFolder(), because nothing more can be created directly in the
        // application folder once its write permission is gone.
        QVERIFY(QFile::setPermissions(m_fixture->appFolder(), QFile::ReadOwner | QFile::ExeOwner));
        OpenedFileDialog seen;
        {
            // The inner block ends the guard's life before permissions and HOME are put back.
            PermissionChecksEnforced checks;
            QVERIFY(checks.holds());
            WhenModalOpens([&](QWidget *modal) {
                seen = LookAtFileDialog(modal);
                modal->close();
            });
            chooseSave();
        }
        // Both are restored ahead of the comparison, so a mismatch there leaves neither a
        // read-only folder nor a changed HOME to the tests that follow.
        QFile::setPermissions(m_fixture->appFolder(), appModes);
        qputenv("HOME", oldHome);
        QCOMPARE(seen.directory, expected == QLatin1String("home") ? home : heldPath);
    }

    void listFollowsThePattern_data()
    {
        QTest::addColumn<QString>("action"); // "", "type:PATTERN" or "entry:INDEX"
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("nameField");
        // Folders are listed whatever the pattern says, so that the user can still move about;
        // each row adds the files it expects to them.
        const QString folders = QStringLiteral("sub,work,");
        // Upper and lower case count as the same: "*.txt" lists B.TXT as well.
        QTest::newRow("the pattern it opens with") << QString() << (folders + QStringLiteral("a.txt,B.TXT")).split(u',')
                                                   << QStringLiteral("*.txt");
        QTest::newRow("a pattern typed and confirmed")
            << QStringLiteral("type:*.log") << (folders + QStringLiteral("c.log")).split(u',') << QStringLiteral("*.log");
        // A semicolon separates patterns, and one without a wildcard stands for that very name:
        // "*.log;README" lists c.log and README but not a.txt.
        QTest::newRow("two patterns") << QStringLiteral("type:*.log;README")
                                      << (folders + QStringLiteral("c.log,README")).split(u',')
                                      << QStringLiteral("*.log;README");
        // The second entry shows everything while the name field keeps its "*.txt", so here the
        // field does not decide what is listed.
        QTest::newRow("the other entry, names without a dot too")
            << QStringLiteral("entry:1") << (folders + QStringLiteral("a.txt,B.TXT,c.log,README,quorvel.ini")).split(u',')
            << QStringLiteral("*.txt");
    }
    void listFollowsThePattern()
    {
        QFETCH(QString, action);
        QFETCH(QStringList, listed);
        QFETCH(QString, nameField);
        for (const QString &name : {QStringLiteral("a.txt"), QStringLiteral("B.TXT"), QStringLiteral("c.log"),
                                   QStringLiteral("README"), QStringLiteral("quorvel.ini")})
            QVERIFY(writeFile(inAppFolder(name), "x"));
        m_fixture->makeFolder(QStringLiteral("sub"));
        QStringList shown;
        QString field;
        bool stayedOpen = false;
        WhenModalOpens([&](QWidget *modal) {
            // The number skips the prefix: "type:*.log" from position 5 is "*.log", and "entry:1"
            // from position 6 is "1", that is one press of the Down key. An empty action leaves
            // the dialog as it opened.
            if (action.startsWith(QLatin1String("type:"))) {
                EnterInFileDialog(modal, action.mid(5));
            } else if (action.startsWith(QLatin1String("entry:"))) {
                auto *types = modal->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
                for (int i = 0; i < action.mid(6).toInt(); ++i)
                    QTest::keyClick(types, Qt::Key_Down);
            }
            shown = ListedNames(modal, listed);
            field = FileNameField(modal)->text();
            // A confirmed pattern has to filter the list and not be saved as a file name, so the
            // dialog must still be open here.
            stayedOpen = modal->isVisible();
            modal->close();
        });
        chooseSave();
        QVERIFY(stayedOpen);
        // The rows are written folders first, while the comparison is with sorted names. sort()
        // goes by character code, which puts B.TXT and README ahead of a.txt.
        listed.sort();
        QCOMPARE(shown, listed);
        QCOMPARE(field, nameField);
    }

    void choosingAnEntryKeepsTheTypedName()
    {
        QString field;
        WhenModalOpens([&](QWidget *modal) {
            // The name is put in without Return, so the entry changes while the name is still
            // unconfirmed. Unlike the pattern, which belongs to the list, a name must survive this
            // and be the one that is saved.
            FileNameField(modal)->setText(QStringLiteral("report.txt"));
            QTest::keyClick(modal->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")), Qt::Key_Down);
            field = FileNameField(modal)->text();
            QTest::keyClick(FileNameField(modal), Qt::Key_Return);
        });
        chooseSave();
        QCOMPARE(field, QStringLiteral("report.txt"));
        QVERIFY(QFile::exists(inAppFolder(QStringLiteral("report.txt"))));
    }

    void typedNameIsUsedAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("without an extension") << QStringLiteral("result");
        QTest::newRow("with an extension") << QStringLiteral("out.log");
        QTest::newRow("Japanese and a blank") << QStringLiteral("結果 ﾌｧｲﾙ.txt");
        // The closing dot must stay: neither dropping it nor adding an extension after it would
        // give the typed name.
        QTest::newRow("ending in a dot") << QStringLiteral("result.");
    }
    void typedNameIsUsedAsTyped()
    {
        QFETCH(QString, typed);
        form().Text2->setText(QStringLiteral("saved\n"));
        // Comparing the whole folder before and after shows that exactly one entry came in, under
        // the typed name. An added extension or a leftover temporary file would show up as a
        // difference.
        const QStringList before = entriesOf(m_fixture->appFolder());
        WhenModalOpens([&](QWidget *modal) { EnterInFileDialog(modal, typed); });
        chooseSave();
        QStringList expected = before + QStringList{typed};
        expected.sort();
        QStringList after = entriesOf(m_fixture->appFolder());
        after.sort();
        QCOMPARE(after, expected);
        QCOMPARE(readFile(inAppFolder(typed)), QByteArray("saved\n"));
    }

    void writesThePaneTextExactly_data()
    {
        QTest::addColumn<QByteArray>("output");
        // Null and empty differ here: QByteArray() means that there is no file, while
        // QByteArray("") would be a file without content.
        QTest::addColumn<QByteArray>("existing"); // null: no file yet
        QTest::addColumn<QByteArray>("text");     // as shown, and saved
        QTest::newRow("one line, no line end") << QByteArray("abc") << QByteArray() << QByteArray("abc");
        QTest::newRow("Japanese, several lines") << QByteArray("一行目\n二行目 ﾌｧｲﾙ\n三行目") << QByteArray()
                                                 << QByteArray("一行目\n二行目 ﾌｧｲﾙ\n三行目");
        QTest::newRow("CR LF line ends") << QByteArray("a\r\nb\r\n") << QByteArray() << QByteArray("a\r\nb\r\n");
        // A carriage return at the very end is not part of the text, whereas the one in a CR LF
        // pair is kept, as the row above shows.
        QTest::newRow("ends in CR") << QByteArray("a\r") << QByteArray() << QByteArray("a");
        // The escape sequences set colour and weight and are not text, so they do not reach the
        // file.
        QTest::newRow("coloured") << QByteArray("\x1b[32mgreen\x1b[0m and \x1b[1mbold\x1b[0m\n") << QByteArray()
                                  << QByteArray("green and bold\n");
        // A carriage return inside a line goes back to its start, and what follows is written over
        // it: "progress 10%" is covered completely by the longer "progress 100%", and only that is
        // shown and saved.
        QTest::newRow("progress line") << QByteArray("progress 10%\rprogress 100%\n") << QByteArray()
                                       << QByteArray("progress 100%\n");
        QTest::newRow("empty pane, new file") << QByteArray("") << QByteArray() << QByteArray("");
        QTest::newRow("empty pane empties a file") << QByteArray("") << QByteArray("old content\n") << QByteArray("");
        // The old content must be cut off and not just written over: without truncation "new"
        // would leave "newh longer old content".
        QTest::newRow("replaces a longer file whole") << QByteArray("new") << QByteArray("much longer old content\n")
                                                      << QByteArray("new");
    }
    void writesThePaneTextExactly()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, existing);
        QFETCH(QByteArray, text);
        const QString path = inAppFolder(QStringLiteral("out.txt"));
        if (!existing.isNull())
            QVERIFY(writeFile(path, existing));
        form().Text2->setOutput(output, {});
        bool asked = false;
        WhenModalOpens([&](QWidget *modal) {
            // The question is expected only if the file exists. Its callback has to be in place
            // before the name is entered, because the entry raises the question and waits for the
            // answer.
            if (!existing.isNull())
                answerReplaceQuestion(QMessageBox::Yes, &asked);
            EnterInFileDialog(modal, QStringLiteral("out.txt"));
        });
        chooseSave();
        // Covers both directions: a replacement has to ask, and a new file must not.
        QCOMPARE(asked, !existing.isNull());
        QCOMPARE(readFile(path), text);
        QCOMPARE(form().Text2->utf8(), text);
    }

    void declinedReplaceKeepsTheFile()
    {
        const QString path = inAppFolder(QStringLiteral("keep.txt"));
        QVERIFY(writeFile(path, "old\n"));
        form().Text2->setText(QStringLiteral("new"));
        bool asked = false;
        bool stillOpen = false;
        WhenModalOpens([&](QWidget *modal) {
            answerReplaceQuestion(QMessageBox::No, &asked);
            EnterInFileDialog(modal, QStringLiteral("keep.txt"));
            // Answering No goes back to the save dialog so that another name can be chosen. It has
            // to be open still, and is then closed without saving.
            stillOpen = modal->isVisible();
            modal->close();
        });
        chooseSave();
        QVERIFY(asked);
        QVERIFY(stillOpen);
        QCOMPARE(readFile(path), QByteArray("old\n"));
    }

    void cancelWritesNothing()
    {
        const QString path = inAppFolder(QStringLiteral("keep.txt"));
        QVERIFY(writeFile(path, "old\n"));
        form().Text2->setText(QStringLiteral("new"));
        const QStringList before = entriesOf(m_fixture->appFolder());
        WhenModalOpens([&](QWidget *modal) {
            // A file picked first and then given up is left alone.
            qobject_cast<QFileDialog *>(modal)->selectFile(path);
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        chooseSave();
        QCOMPARE(readFile(path), QByteArray("old\n"));
        // The listing also rules out a new file beside the old one.
        QCOMPARE(entriesOf(m_fixture->appFolder()), before);
    }

    void failedWriteWarnsAndLosesNothing_data()
    {
        QTest::addColumn<QString>("folder"); // "" : a folder of the test's own without write permission
        QTest::addColumn<bool>("existing");
        // The file has to be read-only too. A writable file in a read-only folder is simply
        // written into, as savingOverAWritableFileInAReadOnlyFolder() shows.
        QTest::newRow("replacing a read-only file in a read-only folder") << QString() << true;
        QTest::newRow("new file in a read-only folder") << QString() << false;
        QTest::newRow("new file under /proc") << QStringLiteral("/proc") << false;
    }
    void failedWriteWarnsAndLosesNothing()
    {
        QFETCH(QString, folder);
        QFETCH(bool, existing);
        if (folder.isEmpty())
            folder = m_fixture->makeFolder(QStringLiteral("readonly"));
        // The folder may be /proc, outside the fixture, so the name is one that nothing else is
        // likely to use there.
        const QString path = folder + QStringLiteral("/quorvel-dialogs-out.txt");
        if (existing)
            QVERIFY(writeFile(path, "old content\n") && testfiles::setMode(path, 0444));
        // Set after the file was written, since a folder without write permission takes no new
        // files.
        if (folder != QLatin1String("/proc"))
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        // Entries of /proc come and go with the running processes, so a listing of it cannot be
        // compared; there the test just checks that the file does not exist.
        const QStringList before = folder == QLatin1String("/proc") ? QStringList() : entriesOf(folder);
        form().Text2->setText(QStringLiteral("new text"));
        form().Combo1->setEditText(QStringLiteral("typed"));
        const QString caption = form().Label1->text();

        PermissionChecksEnforced checks;
        QVERIFY(checks.holds());
        // Tries the same write by hand first. It has to fail, which proves the setup, and its
        // errno supplies the reason that the warning is later expected to contain.
        const int probe = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT, 0644);
        QVERIFY2(probe < 0, "the setup must refuse the write");
        const QString reason = qt_error_string(errno);
        bool asked = false;
        QString warning;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenModalOpens([&](QWidget *modal) {
            if (existing)
                answerReplaceQuestion(QMessageBox::Yes, &asked);
            // This wait is open at the same time as the one for the replace question. The
            // condition on the object name keeps the two apart, so the question box is not taken
            // for the warning.
            WhenModalOpens(
                [&](QWidget *warningBox) {
                    auto *box = qobject_cast<QMessageBox *>(warningBox);
                    warning = box->text();
                    icon = box->icon();
                    box->close();
                },
                [](QWidget *modal) { return modal && modal->objectName() == QLatin1String("saveFailedMessage"); });
            EnterInFileDialog(modal, path);
        });
        chooseSave();
        QCOMPARE(asked, existing);
        QVERIFY2(warning.contains(path), qPrintable(warning));
        // The message must name both the file and the system's own reason, so that the user can
        // tell what went wrong and where.
        QVERIFY2(warning.contains(reason), qPrintable(warning + QStringLiteral(" / ") + reason));
        QCOMPARE(icon, QMessageBox::Warning);
        if (folder == QLatin1String("/proc"))
            QVERIFY(!QFile::exists(path));
        else
            QCOMPARE(entriesOf(folder), before);
        if (existing)
            QCOMPARE(readFile(path), QByteArray("old content\n"));
        // The text that could not be saved is still in the pane, and the typed line, the label and
        // the current directory are as they were.
        QCOMPARE(form().Text2->text(), QStringLiteral("new text"));
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("typed"));
        QCOMPARE(form().Label1->text(), caption);
        QCOMPARE(platform::CurrentDirectory(), m_fixture->workFolder());
    }

    // Saving over a file keeps that file: run as root over files of a second
    // user; the owner, the mode and every link stay, with the new text in.
    void savingKeepsTheFile_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("another user's file") << QStringLiteral("owner");
        QTest::newRow("a second hard link") << QStringLiteral("hardlink");
        QTest::newRow("a symbolic link") << QStringLiteral("symlink");
    }
    void savingKeepsTheFile()
    {
        QFETCH(QString, setup);
        const QString path = inAppFolder(QStringLiteral("out.txt"));
        // path is the name saved under, file the one that holds the data. They differ in the
        // symlink row alone, where out.txt points to target.txt.
        const QString file = setup == QLatin1String("symlink") ? inAppFolder(QStringLiteral("target.txt")) : path;
        QVERIFY(writeFile(file, "old content\n") && testfiles::setMode(file, 0640));
        // Giving a file to another user takes root's rights; without them chown() fails and the
        // test stops here.
        if (setup == QLatin1String("owner"))
            QCOMPARE(::chown(QFile::encodeName(file).constData(), kOtherUser, kOtherGroup), 0);
        if (setup == QLatin1String("hardlink"))
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(inAppFolder(QStringLiteral("link.txt"))).constData()), 0);
        // The target is relative and so is looked up in the folder where the link lies.
        if (setup == QLatin1String("symlink"))
            QVERIFY(QFile::link(QStringLiteral("target.txt"), path));
        struct stat before;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &before), 0);

        QVERIFY(dialogs::WriteOutputFile(&form(), path, "new text\n"));

        struct stat after;
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &after), 0);
        QCOMPARE(readFile(file), QByteArray("new text\n"));
        // The same inode shows that the file was written in place. Writing a new file and renaming
        // it over the old one would give a new inode, cut the hard link off from the new text and
        // put a plain file where the symbolic link was.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_mode, before.st_mode);
        // The count is 2 in the hard link row and 1 in the others; a replaced file would drop it
        // from 2 to 1.
        QCOMPARE(after.st_nlink, before.st_nlink);
        if (setup == QLatin1String("hardlink"))
            QCOMPARE(readFile(inAppFolder(QStringLiteral("link.txt"))), QByteArray("new text\n"));
        // stat() above looked at the target, so the link itself needs a check of its own.
        if (setup == QLatin1String("symlink"))
            QVERIFY(QFileInfo(path).isSymLink());
    }

    // A file the user may write, in a folder the user may not: the save
    // writes into it, as a shell's redirection would.
    void savingOverAWritableFileInAReadOnlyFolder()
    {
        const QString folder = m_fixture->makeFolder(QStringLiteral("readonly"));
        const QString path = folder + QStringLiteral("/out.txt");
        QVERIFY(writeFile(path, "old content\n"));
        // With write permission gone from the folder, no temporary file can be created and renamed
        // there; the existing file has to be opened and written itself.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        form().Text2->setText(QStringLiteral("new text"));
        PermissionChecksEnforced checks;
        QVERIFY(checks.holds());
        bool asked = false;
        bool warned = false;
        WhenModalOpens([&](QWidget *modal) {
            answerReplaceQuestion(QMessageBox::Yes, &asked);
            // No warning is expected. The callback is there so that one that does appear is
            // recorded and closed, and the test fails without hanging on an open box.
            WhenModalOpens(
                [&](QWidget *warningBox) {
                    warned = true;
                    warningBox->close();
                },
                [](QWidget *modal) { return modal && modal->objectName() == QLatin1String("saveFailedMessage"); });
            EnterInFileDialog(modal, path);
        });
        chooseSave();
        QVERIFY(asked);
        QVERIFY(!warned);
        QCOMPARE(readFile(path), QByteArray("new text"));
        // Nothing besides the saved file may be left in the folder.
        QCOMPARE(entriesOf(folder), QStringList{QStringLiteral("out.txt")});
    }
};

QTEST_MAIN(TestSaveOutput)
#include "tst_dialogs_save.moc"
