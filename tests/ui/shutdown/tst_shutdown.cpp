/*
 * Checks in which order forms are asked to unload, the state is saved and the process ends.
 * Handlers installed once in initTestCase turn the platform's callbacks into lines of m_events,
 * which the tests compare with the expected list. The end handler returns here, so code goes on
 * running after an "end", and untilTheEnd cuts off what follows. init gives each test a new
 * folder, an empty event list and a new Form1.
 */
#include "platform/drives.h"
#include "platform/forms.h"
#include "settings/applicationpath.h"
#include "settings/mod_rgn_proc.h"
#include "ui/about/frm_version.h"
#include "ui/form1.h"
#include "ui/menu/frmmenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

// Records the order of a shutdown: every QueryUnload that begins, every form
// that goes and every end of the process, each marked with whether the state
// had been saved by then.
class TestShutdown : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    QString m_startDirectory;
    // Entries read like "QueryUnload Form1" or "end (saved)".
    QStringList m_events;
    QPointer<Form1> m_form;
    // When set, record() moves the window and changes the directory at events after the save, so
    // that a second, later save would show up as wrong values.
    bool m_disturbAfterSave = false;

    // The state counts as saved as soon as XPOS has a value.
    bool saved() const { return !mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("XPOS")).isEmpty(); }

    void record(const QString &what)
    {
        m_events << what + (saved() ? QStringLiteral(" (saved)") : QStringLiteral(""));
        // Whatever changes after the save must not reach the file.
        if (m_disturbAfterSave && saved() && m_form) {
            // From (30, 40) the first disturbance moves the window to (130, 140).
            m_form->move(m_form->x() + 100, m_form->y() + 100);
            platform::ChangeDirectory(QDir::rootPath());
        }
    }

    // The events up to and including the first end of the process; in the
    // program nothing runs after it.
    QStringList untilTheEnd() const
    {
        QStringList events;
        for (const QString &event : m_events) {
            events << event;
            if (event.startsWith(QLatin1String("end")))
                break;
        }
        return events;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_startDirectory = platform::CurrentDirectory();
        // Both handlers capture this and stay installed for the whole run, so they also record
        // what happens during cleanup. init clears the list before the next test.
        platform::SetEndProcessHandler([this] { record(QStringLiteral("end")); });
        platform::SetUnloadObserver([this](platform::Form *form, platform::UnloadPhase phase) {
            record((phase == platform::UnloadPhase::QueryUnloadBegins ? QStringLiteral("QueryUnload ")
                                                                       : QStringLiteral("gone "))
                   + form->Name());
        });
    }
    void init()
    {
        m_dir.emplace();
        settings::SetApplicationFilePathForTesting(m_dir->filePath(QStringLiteral("quorvel")));
        platform::ChangeDirectory(m_dir->path());
        m_events.clear();
        m_disturbAfterSave = false;
        m_form = new Form1;
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
        // The saved position is expected at 15 units a pixel: 30 * 15 = 450 for XPOS and 40 * 15 =
        // 600 for YPOS.
        m_form->move(30, 40);
    }
    void cleanup()
    {
        for (platform::Form *form : platform::Forms())
            delete form;
        QTest::qWait(1); // deferred deletes of unloaded forms
        // This also undoes the change to the root folder that record() may have made, and it must
        // come before the temporary folder is removed.
        platform::ChangeDirectory(m_startDirectory);
        settings::SetApplicationFilePathForTesting(QString());
        m_dir.reset();
    }

    void closeBeforeTheMenuWasOpened()
    {
        m_form->close();
        QCOMPARE(untilTheEnd(), (QStringList{QStringLiteral("QueryUnload Form1"), QStringLiteral("end (saved)")}));
    }

    void closeAfterTheMenuWasOpened()
    {
        frmMenu::Get(); // what the first right-click loads
        m_disturbAfterSave = true;
        m_form->close();
        // The save falls between the two QueryUnload events: Form1 is asked before it and the menu
        // after it.
        QCOMPARE(untilTheEnd(), (QStringList{QStringLiteral("QueryUnload Form1"),
                                             QStringLiteral("QueryUnload frmMenu (saved)"),
                                             QStringLiteral("end (saved)")}));
        // A save made after the disturbance would give 130 * 15 = 1950 or more instead.
        QCOMPARE(mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("XPOS")), QStringLiteral("450"));
        QCOMPARE(mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("LASTCPATH")), m_dir->path());
        QCOMPARE(m_form ? m_form->Name() : QString(), QStringLiteral("Form1")); // still there when the process ends
    }

    void exitItem()
    {
        m_disturbAfterSave = true;
        frmMenu::Get().mend->trigger();
        // Starting from the menu item, the menu is asked first and Form1 second, and neither event
        // is marked as saved. The save must still come before the end.
        QCOMPARE(untilTheEnd(), (QStringList{QStringLiteral("QueryUnload frmMenu"), QStringLiteral("QueryUnload Form1"),
                                             QStringLiteral("end (saved)")}));
        QCOMPARE(mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("YPOS")), QStringLiteral("600"));
        QCOMPARE(mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("LASTCPATH")), m_dir->path());
    }

    void aboutBoxLoadedWhileTheWindowCloses()
    {
        frmMenu::Get();
        frm_Version::Get();
        m_form->close();
        // The about box is both asked and gone before the end, whereas no "gone" entry is expected
        // for the menu or for Form1.
        QCOMPARE(untilTheEnd(), (QStringList{QStringLiteral("QueryUnload Form1"),
                                             QStringLiteral("QueryUnload frmMenu (saved)"),
                                             QStringLiteral("QueryUnload frm_Version (saved)"),
                                             QStringLiteral("gone frm_Version (saved)"), QStringLiteral("end (saved)")}));
    }

    void aboutBoxAloneIsUnloadedByTheWindow()
    {
        // The menu is not loaded here, so Form1 itself must see to it that the about box unloads.
        frm_Version::Get();
        m_form->close();
        QCOMPARE(untilTheEnd(), (QStringList{QStringLiteral("QueryUnload Form1"),
                                             QStringLiteral("QueryUnload frm_Version (saved)"),
                                             QStringLiteral("gone frm_Version (saved)"), QStringLiteral("end (saved)")}));
    }

    void repeatedUnloadRunsQueryUnloadOnce()
    {
        platform::Unload(m_form);
        platform::Unload(m_form);
        m_form->close();
        // This searches all of m_events and not only the part up to the end, so a second
        // QueryUnload after the end would be counted too.
        QCOMPARE(m_events.filter(QStringLiteral("QueryUnload Form1")).size(), 1);
    }
};

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
