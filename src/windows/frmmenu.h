#pragma once

#include "forms/forms.h"

#include <QPointer>

namespace screen { class OutputSource; }
class QAction;
class QKeySequence;
class QMenu;
class QPoint;

namespace windows {

// The hidden form that hosts the popup menu mpop and receives its items'
// Click events. It is never shown; the main window opens mpop at the pointer.
class frmMenu : public forms::Form
{
    Q_OBJECT
public:
    frmMenu();

    // Referring to the menu form loads it, hidden, the first time; afterwards
    // the same loaded form comes back. The main window refers to it with
    // itself: its output is what the save item writes.
    static frmMenu &Get();
    static frmMenu &Get(screen::OutputSource &main);

    // The keys of fsav, mver and mend: the main window acts on them, the menu
    // shows them beside the items.
    static QKeySequence SaveKey();
    static QKeySequence VersionKey();
    static QKeySequence EndKey();

    // Opens mpop at globalPos; a chosen item's Click has run when this returns.
    void PopupAt(const QPoint &globalPos);

    QMenu *mpop = nullptr;
    QAction *fsav = nullptr;
    QAction *sep002 = nullptr;
    QAction *mver = nullptr;
    QAction *sep001 = nullptr;
    QAction *mend = nullptr;

protected:
    void QueryUnload(int &cancel, int unloadMode) override;

private:
    void createMenu();
    QAction *addCommand(const QString &name, const QString &caption, const QKeySequence &key,
                        void (frmMenu::*click)());
    QAction *addSeparator(const QString &name);

    void fsav_Click();
    void mver_Click();
    void mend_Click();

    screen::OutputSource *m_main = nullptr;
    QPointer<QWidget> m_mainWindow; // m_main's window, null once it has gone
};

} // namespace windows
