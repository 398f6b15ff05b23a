#pragma once

#include <QList>
#include <QString>

class QWidget;

// The shell dialogs: choosing a folder and choosing a file to save to. Both
// are Qt's own dialogs, modal, and return a path or the empty string.
namespace mod_OpenSaveFile {

// One entry of a save dialog's type list: the text shown and the pattern that
// decides which files the list shows ("*.*" and "*" show every file).
struct FileFilter
{
    QString description;
    QString pattern;
};
using FilterList = QList<FileFilter>;

// Shows only folders, opens with initialPath selected (nothing selected when
// it is empty) and title as caption. Returns the chosen folder, or "" on cancel.
QString BrowseForFolder(QWidget *owner, const QString &initialPath, const QString &title);

// Opens in initialFolder with initialName in the name field and the first
// filter entry chosen; asks before replacing a file and adds no extension.
// Returns the chosen file's full path, or "" on cancel.
QString ShowSaveDialog(QWidget *owner, const FilterList &filters, const QString &initialFolder,
                       const QString &initialName);

} // namespace mod_OpenSaveFile
