/*
 * Drives the popup menu form as a user would and checks its items, its position and what choosing
 * or dismissing does. popupWhile opens the menu and runs a step inside the blocking popup call,
 * where the step sends keys or clicks and notes results for checks made after the popup has
 * returned. The handler that ends the process is replaced by one that writes to m_log, the same
 * list in which RecordingForm notes its unloading, so one list gives the order of both.
 */
#include "forms/forms.h"
#include "windows/frm_version.h"
#include "windows/frmmenu.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// A form that stands in for another loaded form and reports its unloading.
class RecordingForm : public forms::Form
{
public:
    // Keeps a reference to log, so the list has to outlive the form.
    RecordingForm(const QString &name, QStringList &log) : forms::Form(name), m_log(log) {}

protected:
    void QueryUnload(int &, int) override { m_log.append(Name() + QStringLiteral(" unloaded")); }

private:
    QStringList &m_log;
};

// Counts how often a widget is shown.
class ShowCounter : public QObject
{
public:
    int shows = 0;

protected:
    // Returning false lets every event through, so counting does not change how the watched widget
    // behaves.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// Opens mpop at the pointer and runs step while it is the open popup; a popup
// that step leaves open is closed afterwards, so a failing check cannot hang.
void popupWhile(const QPoint &globalPos, const std::function<void(QMenu &)> &step)
{
    QPointer<QMenu> menu = windows::frmMenu::Get().mpop;
    // Queued before PopupAt, which returns only after the popup has closed; queued later, step
    // would not meet an open menu.
    QTimer::singleShot(0, [menu, step] {
        if (menu && QApplication::activePopupWidget() == menu)
            step(*menu);
        // Queued only after step has returned, so its input takes effect first. The guard covers a
        // menu destroyed meanwhile, as can happen when step unloads its form.
        QTimer::singleShot(0, [menu] {
            if (menu)
                menu->hide();
        });
    });
    windows::frmMenu::Get().PopupAt(globalPos);
}

void clickItem(QMenu &menu, QAction *item)
{
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
}

} // namespace

class TestFrmMenu : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void holdsTheFiveItemsInOrder_data();
    void holdsTheFiveItemsInOrder();
    void isLoadedOnceAndNeverShown();
    void opensAtThePointer();
    void dismissingRunsNothing_data();
    void dismissingRunsNothing();
    void versionItemShowsTheAboutBoxModally_data();
    void versionItemShowsTheAboutBoxModally();
    void unloadingUnloadsTheOtherFormsThenEnds_data();
    void unloadingUnloadsTheOtherFormsThenEnds();

private:
    QStringList m_log;
    forms::EndProcessHandler m_realEnd;
};

void TestFrmMenu::initTestCase()
{
    // The replacement only notes the end and returns, so the test run survives it; the former
    // handler is kept for cleanupTestCase to put back.
    m_realEnd = forms::SetEndProcessHandler([this] { m_log.append(QStringLiteral("end")); });
}

void TestFrmMenu::cleanupTestCase()
{
    forms::SetEndProcessHandler(m_realEnd);
}

void TestFrmMenu::cleanup()
{
    for (forms::Form *form : forms::Forms())
        forms::Unload(form);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cleared last, because unloading the forms above can write to the log as well.
    m_log.clear();
}

void TestFrmMenu::holdsTheFiveItemsInOrder_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<QKeySequence>("key"); // shown beside the item
    QTest::newRow("fsav") << 0 << QStringLiteral("fsav") << QStringLiteral("結果をファイルに出力") << false
                          << QKeySequence(QStringLiteral("Ctrl+S"));
    QTest::newRow("sep002") << 1 << QStringLiteral("sep002") << QString() << true << QKeySequence();
    QTest::newRow("mver") << 2 << QStringLiteral("mver") << QStringLiteral("バージョン情報") << false
                          << QKeySequence(QStringLiteral("F1"));
    QTest::newRow("sep001") << 3 << QStringLiteral("sep001") << QString() << true << QKeySequence();
    QTest::newRow("mend") << 4 << QStringLiteral("mend") << QStringLiteral("終了") << false
                          << QKeySequence(QStringLiteral("Ctrl+Q"));
}

void TestFrmMenu::holdsTheFiveItemsInOrder()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, separator);
    QFETCH(QKeySequence, key);
    const QMenu *menu = windows::frmMenu::Get().mpop;
    QCOMPARE(menu->objectName(), QStringLiteral("mpop"));
    QCOMPARE(menu->parent(), &windows::frmMenu::Get());
    QCOMPARE(menu->actions().size(), 5);
    QCOMPARE(menu->defaultAction(), nullptr);

    const QAction *item = menu->actions().at(position);
    QCOMPARE(item->objectName(), name);
    QCOMPARE(windows::frmMenu::Get().findChild<QAction *>(name), item);
    QCOMPARE(item->isSeparator(), separator);
    // A separator has no caption or key worth comparing, so its row ends here.
    if (separator)
        return;
    QCOMPARE(item->text(), caption);
    QVERIFY(item->isEnabled());
    QVERIFY(item->isVisible());
    QVERIFY(!item->isCheckable());
    QCOMPARE(item->shortcut(), key);
    QCOMPARE(item->menu(), nullptr);
}

void TestFrmMenu::isLoadedOnceAndNeverShown()
{
    windows::frmMenu &first = windows::frmMenu::Get();
    ShowCounter counter;
    // The filter watches the form itself, not its menu, so opening the popup does not count as
    // showing the form.
    first.installEventFilter(&counter);
    for (int opening = 0; opening < 3; ++opening) {
        QCOMPARE(&windows::frmMenu::Get(), &first);
        popupWhile(QPoint(50, 50), [](QMenu &menu) { QTest::keyClick(&menu, Qt::Key_Escape); });
    }
    QCOMPARE(&windows::frmMenu::Get(), &first);
    QCOMPARE(first.Name(), QStringLiteral("frmMenu"));
    int loaded = 0;
    // Looks through all loaded forms, because Get() returning the same address each time would not
    // reveal a second copy.
    for (const forms::Form *form : forms::Forms())
        loaded += form->Name() == QStringLiteral("frmMenu");
    QCOMPARE(loaded, 1);
    QCOMPARE(counter.shows, 0);
    QVERIFY(!first.isVisible());
}

void TestFrmMenu::opensAtThePointer()
{
    const QPoint pointer(120, 90);
    QRect opened;
    popupWhile(pointer, [&](QMenu &menu) {
        opened = menu.geometry();
        QTest::keyClick(&menu, Qt::Key_Escape);
    });
    QCOMPARE(opened.topLeft(), pointer);
}

void TestFrmMenu::dismissingRunsNothing_data()
{
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("Esc") << true;
    QTest::newRow("click elsewhere") << false;
}

void TestFrmMenu::dismissingRunsNothing()
{
    QFETCH(bool, byEsc);
    // Stands for the main window, so that an unwanted unloading would leave an entry in m_log.
    RecordingForm mainWindow(QStringLiteral("Form1"), m_log);
    bool closed = false;
    // The click at -20,-20 is in menu coordinates and so falls above and to the left of the menu,
    // outside its rectangle.
    popupWhile(QPoint(60, 60), [&](QMenu &menu) {
        if (byEsc)
            QTest::keyClick(&menu, Qt::Key_Escape);
        else
            QTest::mouseClick(&menu, Qt::LeftButton, {}, QPoint(-20, -20));
        closed = !menu.isVisible();
    });
    QVERIFY(closed);
    QCOMPARE(m_log, QStringList());
    QCOMPARE(forms::FindForm(QStringLiteral("frm_Version")), nullptr);
    QVERIFY(forms::FindForm(QStringLiteral("frmMenu")));
    QCOMPARE(forms::FindForm(QStringLiteral("Form1")), &mainWindow);
}

void TestFrmMenu::versionItemShowsTheAboutBoxModally_data()
{
    QTest::addColumn<bool>("byKeyboard");
    QTest::newRow("mouse") << false;
    QTest::newRow("keyboard") << true;
}

void TestFrmMenu::versionItemShowsTheAboutBoxModally()
{
    QFETCH(bool, byKeyboard);
    // Stays false until popupWhile returns, so the callback can tell that the about box opened
    // while PopupAt was still running.
    bool popupReturned = false;
    bool aboutSeenInsidePopup = false;
    bool menuClosedMeanwhile = false;
    Qt::WindowModality modality = Qt::NonModal;
    // The inner timer has to be queued before the item is chosen, because choosing it blocks in
    // the about box until the timer's click on OK closes it.
    popupWhile(QPoint(40, 40), [&](QMenu &menu) {
        // Runs inside the about box's modal loop, which the item's Click opened.
        QTimer::singleShot(0, [&] {
            // Null if no modal window or a different one is up; the flags then stay false and the
            // checks below fail instead of crashing.
            auto *about = qobject_cast<windows::frm_Version *>(QApplication::activeModalWidget());
            if (!about)
                return;
            aboutSeenInsidePopup = !popupReturned;
            menuClosedMeanwhile = !menu.isVisible();
            modality = about->windowModality();
            QTest::mouseClick(about->Command1, Qt::LeftButton);
        });
        if (byKeyboard) {
            // The first Down selects fsav; the second skips the separator sep002 and lands on
            // mver.
            QTest::keyClick(&menu, Qt::Key_Down);
            QTest::keyClick(&menu, Qt::Key_Down);
            QTest::keyClick(&menu, Qt::Key_Return);
        } else {
            clickItem(menu, windows::frmMenu::Get().mver);
        }
    });
    popupReturned = true;
    QVERIFY(aboutSeenInsidePopup);
    QVERIFY(menuClosedMeanwhile);
    QCOMPARE(modality, Qt::ApplicationModal);
    // OK has unloaded the about box, while the menu form stays loaded.
    QCOMPARE(forms::FindForm(QStringLiteral("frm_Version")), nullptr);
    QVERIFY(forms::FindForm(QStringLiteral("frmMenu")));
    QCOMPARE(m_log, QStringList());
}

void TestFrmMenu::unloadingUnloadsTheOtherFormsThenEnds_data()
{
    QTest::addColumn<bool>("byExitItem");
    QTest::addColumn<QStringList>("events");
    // The test's ending returns, so the statements after each end run too.
    QTest::newRow("exit item") << true
                               << QStringList{QStringLiteral("Form1 unloaded"), QStringLiteral("end"),
                                              QStringLiteral("end")};
    QTest::newRow("unloaded from outside")
        << false << QStringList{QStringLiteral("Form1 unloaded"), QStringLiteral("end")};
}

void TestFrmMenu::unloadingUnloadsTheOtherFormsThenEnds()
{
    QFETCH(bool, byExitItem);
    QFETCH(QStringList, events);
    new RecordingForm(QStringLiteral("Form1"), m_log);
    QPointer<windows::frmMenu> menuForm = &windows::frmMenu::Get();
    bool menuFormUnloadingAtFirstEnd = false;
    // Samples the form's state at the first end only, before appending the entry that marks it; by
    // a second end the form may be gone.
    forms::SetEndProcessHandler([&] {
        if (!m_log.contains(QStringLiteral("end")))
            menuFormUnloadingAtFirstEnd = menuForm && menuForm->isUnloading();
        m_log.append(QStringLiteral("end"));
    });
    if (byExitItem)
        popupWhile(QPoint(40, 40), [](QMenu &menu) { clickItem(menu, windows::frmMenu::Get().mend); });
    else
        forms::Unload(menuForm);
    // The handler above refers to local variables, so it is replaced before they go out of scope,
    // and ahead of the checks, since a failing QCOMPARE returns from the function at once.
    forms::SetEndProcessHandler([this] { m_log.append(QStringLiteral("end")); });

    QCOMPARE(m_log, events);
    QVERIFY(menuFormUnloadingAtFirstEnd);
    QCOMPARE(forms::FindForm(QStringLiteral("frmMenu")), nullptr);
    QCOMPARE(forms::FindForm(QStringLiteral("Form1")), nullptr);
}

QTEST_MAIN(TestFrmMenu)
#include "tst_frmmenu.moc"
