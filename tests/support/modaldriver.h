#pragma once

#include <QFileDialog>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QLineEdit;
class QWidget;

// Runs act, from the event loop, on the next modal widget that opens: the
// first active one that wanted accepts or, without wanted, the first active
// one other than the modal widget open now.
void WhenModalOpens(std::function<void(QWidget *modal)> act, std::function<bool(QWidget *modal)> wanted = {});

// The name field of Qt's own file dialog.
QLineEdit *FileNameField(QWidget *fileDialog);

// Puts text into a file dialog's name field and presses Enter there.
void EnterInFileDialog(QWidget *fileDialog, const QString &text);

// Selects path in a file dialog, as a click in its list does, and presses
// Enter in its name field.
void ChooseInFileDialog(QWidget *fileDialog, const QString &path);

// The names a file dialog's list shows in its current folder once it has
// read them: waits until expected shows, and returns what shows then.
QStringList ListedNames(QWidget *fileDialog, const QStringList &expected);

// What a file dialog showed when it opened.
struct OpenedFileDialog
{
    bool found = false;
    QString title;
    QString directory;
    QString nameField;
    QStringList selectedFiles;
    QStringList selectedNames; // selected in its list
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    bool dirsOnly = false;
    QStringList nameFilters;
    QString selectedNameFilter;
    QString defaultSuffix;
    bool saving = false;
    bool confirmsOverwrite = false;
    bool qtOwnDialog = false;
    bool visible = false;
    bool modal = false;
    Qt::WindowModality modality = Qt::NonModal;
    QWidget *parent = nullptr;
    QRect frame;
    QRect screen; // the available geometry of its screen
};

// found stays false when modal is no file dialog.
OpenedFileDialog LookAtFileDialog(QWidget *modal);
