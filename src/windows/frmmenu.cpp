/*
 * Builds the popup menu, ties its single loaded host form to the main window's output, and runs
 * the command of a chosen item. The main window calls Get with itself, which stores both the
 * output source and its window, and then PopupAt, which waits until the menu closes. Leaving the
 * program goes through unloading: the end item unloads this form, and QueryUnload closes the other
 * forms and ends the process.
 */
#include "windows/frmmenu.h"

#include "screen/outputsource.h"
#include "windows/frm_version.h"
#include "windows/mod_rgn_userfunction_forms.h"

#include <QCoreApplication>
#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace windows {

frmMenu::frmMenu() : forms::Form(QStringLiteral("frmMenu"))
{
    createMenu();
}

frmMenu &frmMenu::Get()
{
    return forms::LoadedForm<frmMenu>(QStringLiteral("frmMenu"));
}

frmMenu &frmMenu::Get(screen::OutputSource &main)
{
    frmMenu &menu = Get();
    menu.m_main = &main;
    menu.m_mainWindow = main.messageOwner();
    return menu;
}

void frmMenu::createMenu()
{
    // The menu has to exist before the calls below, which parent each action to it and append it;
    // their order is the order on screen.
    mpop = new QMenu(QStringLiteral("mpop"), this);
    mpop->setObjectName(QStringLiteral("mpop"));
    fsav = addCommand(QStringLiteral("fsav"), QCoreApplication::translate("windows", "結果をファイルに出力"), SaveKey(), &frmMenu::fsav_Click);
    sep002 = addSeparator(QStringLiteral("sep002"));
    mver = addCommand(QStringLiteral("mver"), QCoreApplication::translate("windows", "バージョン情報"), VersionKey(), &frmMenu::mver_Click);
    sep001 = addSeparator(QStringLiteral("sep001"));
    mend = addCommand(QStringLiteral("mend"), QCoreApplication::translate("windows", "終了"), EndKey(), &frmMenu::mend_Click);
}

// Static like the other two, so a key can be asked for without loading the menu form.
QKeySequence frmMenu::SaveKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_S);
}

QKeySequence frmMenu::VersionKey()
{
    return QKeySequence(Qt::Key_F1);
}

QKeySequence frmMenu::EndKey()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}

QAction *frmMenu::addCommand(const QString &name, const QString &caption, const QKeySequence &key,
                             void (frmMenu::*click)())
{
    auto *action = new QAction(caption, mpop);
    action->setObjectName(name);
    // Shown beside the item, and taken while the menu is open; elsewhere
    // the main window's own shortcuts act on the key.
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetShortcut);
    // Its Click runs when the item is chosen, inside the popup call.
    connect(action, &QAction::triggered, this, click);
    mpop->addAction(action);
    return action;
}

QAction *frmMenu::addSeparator(const QString &name)
{
    auto *separator = new QAction(mpop);
    separator->setObjectName(name);
    separator->setSeparator(true);
    mpop->addAction(separator);
    return separator;
}

void frmMenu::PopupAt(const QPoint &globalPos)
{
    mpop->exec(globalPos);
}

void frmMenu::mver_Click()
{
    forms::ShowModal(&frm_Version::Get());
}

void frmMenu::mend_Click()
{
    // Unloading runs the shutdown, which ends the process before this returns.
    forms::Unload(this);
    forms::EndProcess();
}

// Both parameters stay unnamed: the unloading is never refused and goes the same way whatever
// caused it.
void frmMenu::QueryUnload(int &, int)
{
    mod_RGN_UserFunction::CloseOtherForms(Name());
    forms::EndProcess();
}

} // namespace windows
