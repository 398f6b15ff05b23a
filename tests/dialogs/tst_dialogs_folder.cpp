/*
 * Drives the folder chooser, by a double-click on Label1 or by a direct call of BrowseForFolder(),
 * and checks what the outcome does to the current directory, the label, the output and the typed
 * line. The dialog is modal and blocks the call that opens it, so a test first registers a
 * callback with WhenModalOpens() and opens the dialog afterwards. The callback acts as the user
 * and ends the dialog; what it saw is kept in locals and compared once the opening call has
 * returned. A fresh fixture is built before each test and dropped after it.
 */
#include "formfixture.h"
#include "modaldriver.h"
#include "permissionchecks.h"

#include "dialogs/mod_opensavefile.h"
#include "pane/outputpane.h"
#include "platform/drives.h"
#include "windows/form1.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QListView>
#include <QTreeView>
#include <QTest>

#include <optional>

#include <unistd.h>

namespace {


} // namespace

class TestFolderBrowser : public QObject
{
    Q_OBJECT

    std::optional<FormFixture> m_fixture;
    windows::Form1 &form() { return m_fixture->form(); }

    void doubleClickLabel() { QTest::mouseDClick(form().Label1, Qt::LeftButton); }

    // Output, typed line and label as a test leaves them before a double-click.
    void fillControls()
    {
        form().Text2->setText(QStringLiteral("earlier output\n"));
        form().Combo1->setEditText(QStringLiteral("half-typed line"));
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.emplace();
        // A check that fails in init() makes Qt Test skip the test function, so no test works on a
        // window that is not ready.
        QVERIFY(m_fixture->isReady());
    }
    void cleanup() { m_fixture.reset(); }

    void opensOnTheCurrentDirectory()
    {
        OpenedFileDialog seen;
        WhenModalOpens([&](QWidget *modal) {
            seen = LookAtFileDialog(modal);
            modal->close();
        });
        doubleClickLabel();
        QVERIFY(seen.found);
        const QString current = m_fixture->workFolder();
        QCOMPARE(seen.title, current);
        QCOMPARE(seen.selectedFiles, QStringList{current});
        // The dialog shows the parent with the current folder marked in it: for a current
        // directory of <app>/work it lists <app> and has "work" selected.
        QCOMPARE(seen.directory, m_fixture->appFolder());
        QCOMPARE(seen.selectedNames, QStringList{QStringLiteral("work")});
        QCOMPARE(seen.fileMode, QFileDialog::Directory);
        QVERIFY(seen.dirsOnly);
        QVERIFY(seen.qtOwnDialog);
        QVERIFY(seen.modal);
        QCOMPARE(seen.parent, &form());
    }

    void choosingAFolderMakesItCurrent_data()
    {
        // Qt Test runs a _data function before init(), when there is no fixture yet, so the rows
        // can hold relative names but no full paths.
        QTest::addColumn<QString>("folder"); // below the application folder; "/" is the root
        QTest::addColumn<bool>("typed");     // false: the offered selection is confirmed
        QTest::newRow("a sibling folder") << QStringLiteral("other") << true;
        QTest::newRow("blank, ampersand, Japanese") << QStringLiteral("日本語 & ﾌｫﾙﾀﾞ") << true;
        QTest::newRow("a folder further down") << QStringLiteral("a/b/c") << true;
        QTest::newRow("the root") << QStringLiteral("/") << true;
        QTest::newRow("the offered current folder") << QStringLiteral("work") << false;
    }
    void choosingAFolderMakesItCurrent()
    {
        QFETCH(QString, folder);
        QFETCH(bool, typed);
        // The root is taken as it stands. Other names are created below the application folder,
        // parents included, and "work", which is already there, just yields its path.
        const QString path = folder == QLatin1String("/") ? folder : m_fixture->makeFolder(folder);
        fillControls();
        // A caption that matches no folder shows that the label was really rewritten and did not
        // merely happen to be right.
        form().Label1->setText(QStringLiteral("stale caption"));
        WhenModalOpens([&](QWidget *modal) {
            if (typed)
                ChooseInFileDialog(modal, path);
            else
                QTest::keyClick(FileNameField(modal), Qt::Key_Return);
        });
        doubleClickLabel();
        QCOMPARE(platform::CurrentDirectory(), path);
        QCOMPARE(form().Label1->text(), path);
        // A successful change leaves output and typed line alone, whereas a refused folder
        // replaces the one and clears the other, see folderThatCannotBeEnteredGivesTheMessage().
        QCOMPARE(form().Text2->text(), QStringLiteral("earlier output\n"));
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("half-typed line"));
    }

    void enteringAFolderInTheListAndChoosingIt()
    {
        const QString other = m_fixture->makeFolder(QStringLiteral("other"));
        QStringList listed;
        WhenModalOpens([&](QWidget *modal) {
            // "listView" is the object name inside Qt's own file dialog; a native dialog would
            // have no such child.
            auto *list = modal->findChild<QListView *>(QStringLiteral("listView"));
            listed = ListedNames(modal, {QStringLiteral("other"), QStringLiteral("work")});
            // The search starts at the first entry below the folder shown. By default match()
            // accepts names that begin with the text and stops at one hit, which is enough with
            // just "other" and "work" in the list.
            const QModelIndexList match = list->model()->match(list->rootIndex().model()->index(0, 0, list->rootIndex()),
                                                               Qt::DisplayRole, QStringLiteral("other"));
            if (!match.isEmpty()) {
                // visualRect() is in viewport coordinates, so the clicks have to go to the
                // viewport and not to the list itself.
                const QPoint at = list->visualRect(match.first()).center();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
                // The double-click enters the folder; Return then has to choose the folder
                // entered, although nothing inside it is selected.
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
                QTest::keyClick(FileNameField(modal), Qt::Key_Return);
            } else {
                // Without a match the dialog is closed all the same, so the test fails at its
                // comparisons and does not hang.
                modal->close();
            }
        });
        doubleClickLabel();
        QCOMPARE(listed, (QStringList{QStringLiteral("other"), QStringLiteral("work")}));
        QCOMPARE(platform::CurrentDirectory(), other);
        QCOMPARE(form().Label1->text(), other);
    }

    void cancelChangesNothing()
    {
        m_fixture->makeFolder(QStringLiteral("other"));
        fillControls();
        form().Label1->setText(QStringLiteral("stale caption"));
        WhenModalOpens([&](QWidget *modal) {
            // A folder picked first and then given up counts for nothing.
            qobject_cast<QFileDialog *>(modal)->selectFile(m_fixture->appFolder() + QStringLiteral("/other"));
            QTest::keyClick(modal, Qt::Key_Escape);
        });
        doubleClickLabel();
        QCOMPARE(platform::CurrentDirectory(), m_fixture->workFolder());
        // The label shows the unchanged current directory again.
        QCOMPARE(form().Label1->text(), m_fixture->workFolder());
        QCOMPARE(form().Text2->text(), QStringLiteral("earlier output\n"));
        QCOMPARE(form().Combo1->currentText(), QStringLiteral("half-typed line"));
    }

    void folderThatCannotBeEnteredGivesTheMessage()
    {
        const QString locked = m_fixture->makeFolder(QStringLiteral("locked"));
        // Without the execute bit a folder can be read but not entered, so chdir() into it is
        // refused. Root is not bound by such bits, hence the guard below, which lives to the end
        // of the test and so covers both the probe and the dialog.
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner));
        fillControls();
        form().Label1->setText(m_fixture->workFolder());
        PermissionChecksEnforced checks;
        QVERIFY(checks.holds());
        // The setup itself must refuse entry, or the test would prove nothing.
        const bool entered = ::chdir(QFile::encodeName(locked).constData()) == 0;
        // Goes back before the check, so that a probe that did get in does not leave the process
        // in the locked folder.
        platform::ChangeDirectory(m_fixture->workFolder());
        QVERIFY(!entered);
        WhenModalOpens([&](QWidget *modal) { ChooseInFileDialog(modal, locked); });
        doubleClickLabel();
        // The message takes the place of "earlier output" and is not added to it, and the
        // half-typed line is cleared.
        QCOMPARE(form().Text2->text(), QStringLiteral("'") + locked + QStringLiteral("' フォルダーは使用できません"));
        QCOMPARE(form().Combo1->currentText(), QString());
        QCOMPARE(form().Label1->text(), m_fixture->workFolder());
        QCOMPARE(platform::CurrentDirectory(), m_fixture->workFolder());
    }

    void browseForFolderReturnsTheChoice_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<QString>("expected");
        // "work" merely marks that a path is expected; the comparison puts in the full path, which
        // is not known while the table is built.
        QTest::newRow("confirmed") << true << QStringLiteral("work");
        QTest::newRow("cancelled") << false << QString();
    }
    void browseForFolderReturnsTheChoice()
    {
        QFETCH(bool, accept);
        QFETCH(QString, expected);
        WhenModalOpens([&](QWidget *modal) {
            if (accept)
                QTest::keyClick(FileNameField(modal), Qt::Key_Return);
            else
                modal->close();
        });
        const QString chosen = mod_OpenSaveFile::BrowseForFolder(&form(), m_fixture->workFolder(), QStringLiteral("title"));
        QCOMPARE(chosen, expected.isEmpty() ? QString() : m_fixture->workFolder());
        QCOMPARE(platform::CurrentDirectory(), m_fixture->workFolder());
    }

    void emptyInitialPathSelectsNothing()
    {
        OpenedFileDialog seen;
        WhenModalOpens([&](QWidget *modal) {
            seen = LookAtFileDialog(modal);
            modal->close();
        });
        const QString chosen = mod_OpenSaveFile::BrowseForFolder(&form(), QString(), QStringLiteral("Choose"));
        QVERIFY(seen.found);
        QCOMPARE(chosen, QString());
        QCOMPARE(seen.title, QStringLiteral("Choose"));
        // With no initial path there is nothing to offer, so the name field and the selection both
        // stay empty.
        QCOMPARE(seen.nameField, QString());
        QCOMPARE(seen.selectedNames, QStringList());
    }

    // At the dialog's own size every column shows its header and its
    // longest name whole, once the folder has been read.
    void columnsShowTheirNamesWhole()
    {
        m_fixture->makeFolder(QStringLiteral("a folder with a rather long name to show whole, longer than any column Qt gives a name by default"));
        QString cut;
        bool listed = false;
        WhenModalOpens([&](QWidget *modal) {
            auto *tree = modal->findChild<QTreeView *>(QStringLiteral("treeView"));
            // The model reads the folder in the background. Two rows are due, the long name and
            // "work"; if they do not come in time, listed stays false, the loop is skipped and the
            // check at the end fails.
            listed = tree && QTest::qWaitFor([&] { return tree->model()->rowCount(tree->rootIndex()) > 1; });
            // Lets events run a little longer, so that widths adjusted in answer to the new rows
            // have settled before they are measured.
            QTest::qWait(50);
            for (int column = 0; listed && column < tree->header()->count(); ++column) {
                if (tree->header()->isSectionHidden(column))
                    continue;
                // The need starts at the header's own hint and grows to the widest cell. With a
                // hint of 60, a name 300 wide and an icon of 16, column 0 needs 316; a section of
                // 310 would add "column 0: 310 < 316 " to cut.
                int needed = tree->header()->sectionSizeHint(column);
                for (int row = 0; row < tree->model()->rowCount(tree->rootIndex()); ++row) {
                    const QModelIndex index = tree->model()->index(row, column, tree->rootIndex());
                    // The icon stands in the name column alone, so other columns need room for
                    // their text and no more.
                    const int icon = column == 0 ? tree->iconSize().width() : 0;
                    needed = std::max(needed, tree->fontMetrics().horizontalAdvance(index.data().toString()) + icon);
                }
                if (tree->header()->sectionSize(column) < needed)
                    cut += QStringLiteral("column %1: %2 < %3 ").arg(column).arg(tree->header()->sectionSize(column)).arg(needed);
            }
            modal->close();
        });
        mod_OpenSaveFile::BrowseForFolder(&form(), m_fixture->workFolder(), QStringLiteral("title"));
        QVERIFY(listed);
        // The collected text is printed on failure, so one run names all columns that are too
        // narrow.
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
    }
};

QTEST_MAIN(TestFolderBrowser)
#include "tst_dialogs_folder.moc"
