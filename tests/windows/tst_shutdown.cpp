/*
 * Closes the main window or triggers the exit item with different forms loaded and compares the
 * order of events up to the first end of the process. The unload observer and the fixture's end
 * handler both feed record(), which adds each event to m_events and marks it when the settings
 * already hold a position. The end handler returns here, so later events can still arrive;
 * untilTheEnd() cuts them off.
 */
#include "formfixture.h"
#include "forms/forms.h"
#include "platform/drives.h"
#include "settings/applicationpath.h"
#include "settings/mod_rgn_proc.h"
#include "windows/form1.h"
#include "windows/frm_version.h"
#include "windows/frmmenu.h"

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

    std::optional<FormFixture> m_fixture;
    QStringList m_events;
    // Set by tests that check the saved values: record() then moves the window and changes the
    // directory after the save, so a second, later save would show up as wrong values.
    bool m_disturbAfterSave = false;

    // The main window while it is there.
    windows::Form1 *mainForm() { return m_fixture && m_fixture->isOpen() ? &m_fixture->form() : nullptr; }

    // A stored XPOS serves as the sign of the save, which works only while a test starts with
    // settings that have none.
    bool saved() const { return !mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("XPOS")).isEmpty(); }

    void record(const QString &what)
    {
        m_events << what + (saved() ? QStringLiteral(" (saved)") : QStringLiteral(""));
        // Whatever changes after the save must not reach the file.
        if (windows::Form1 *form = mainForm(); m_disturbAfterSave && saved() && form) {
            form->move(form->x() + 100, form->y() + 100);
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
            // Matches both "end" and "end (saved)"; the other events begin with "QueryUnload" or
            // "gone".
            if (event.startsWith(QLatin1String("end")))
                break;
        }
        return events;
    }

private Q_SLOTS:
    void initTestCase()
    {
        forms::SetUnloadObserver([this](forms::Form *form, forms::UnloadPhase phase) {
            record((phase == forms::UnloadPhase::QueryUnloadBegins ? QStringLiteral("QueryUnload ")
                                                                       : QStringLiteral("gone "))
                   + form->Name());
        });
    }
    void init()
    {
        // Emptied before the new fixture is built, so that events from the last one's teardown in
        // cleanup() do not leak into this test.
        m_events.clear();
        m_disturbAfterSave = false;
        m_fixture.emplace(FormFixture::Options{.onEndProcess = [this] { record(QStringLiteral("end")); }});
        QVERIFY(m_fixture->isReady());
        // At 15 twips to the pixel, 30 and 40 are saved as XPOS 450 and YPOS 600.
        mainForm()->move(30, 40);
    }
    void cleanup() { m_fixture.reset(); }

    void closeBeforeTheMenuWasOpened()
    {
        mainForm()->close();
        QCOMPARE(untilTheEnd(), (QStringList{QStringLiteral("QueryUnload Form1"), QStringLiteral("end (saved)")}));
    }

    void closeAfterTheMenuWasOpened()
    {
        windows::frmMenu::Get(); // what the first right-click loads
        m_disturbAfterSave = true;
        mainForm()->close();
        QCOMPARE(untilTheEnd(), (QStringList{QStringLiteral("QueryUnload Form1"),
                                             QStringLiteral("QueryUnload frmMenu (saved)"),
                                             QStringLiteral("end (saved)")}));
        // 450 is the position from init(), 30 times 15; a save after record()'s first move of 100
        // pixels would give 1950.
        QCOMPARE(mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("XPOS")), QStringLiteral("450"));
        QCOMPARE(mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("LASTCPATH")), m_fixture->workFolder());
        QCOMPARE(mainForm() ? mainForm()->Name() : QString(), QStringLiteral("Form1")); // still there when the process ends
    }

    void exitItem()
    {
        m_disturbAfterSave = true;
        windows::frmMenu::Get().mend->trigger();
        // The menu form is asked first here and Form1 after it; the save comes only once Form1's
        // QueryUnload has begun, so neither entry is marked.
        QCOMPARE(untilTheEnd(), (QStringList{QStringLiteral("QueryUnload frmMenu"), QStringLiteral("QueryUnload Form1"),
                                             QStringLiteral("end (saved)")}));
        QCOMPARE(mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("YPOS")), QStringLiteral("600"));
        QCOMPARE(mod_RGN_Proc::GetIniString(QStringLiteral("Data"), QStringLiteral("LASTCPATH")), m_fixture->workFolder());
    }

    void aboutBoxLoadedWhileTheWindowCloses()
    {
        windows::frmMenu::Get();
        windows::frm_Version::Get();
        mainForm()->close();
        // The about box is gone completely before the process ends, whereas Form1 and frmMenu have
        // begun to unload but have not gone by then.
        QCOMPARE(untilTheEnd(), (QStringList{QStringLiteral("QueryUnload Form1"),
                                             QStringLiteral("QueryUnload frmMenu (saved)"),
                                             QStringLiteral("QueryUnload frm_Version (saved)"),
                                             QStringLiteral("gone frm_Version (saved)"), QStringLiteral("end (saved)")}));
    }

    void aboutBoxAloneIsUnloadedByTheWindow()
    {
        windows::frm_Version::Get();
        mainForm()->close();
        QCOMPARE(untilTheEnd(), (QStringList{QStringLiteral("QueryUnload Form1"),
                                             QStringLiteral("QueryUnload frm_Version (saved)"),
                                             QStringLiteral("gone frm_Version (saved)"), QStringLiteral("end (saved)")}));
    }

    void repeatedUnloadRunsQueryUnloadOnce()
    {
        forms::Unload(mainForm());
        forms::Unload(mainForm());
        mainForm()->close();
        // Searches the whole of m_events, not untilTheEnd(), so that a second QueryUnload after
        // the end would be counted too.
        QCOMPARE(m_events.filter(QStringLiteral("QueryUnload Form1")).size(), 1);
    }
};

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
