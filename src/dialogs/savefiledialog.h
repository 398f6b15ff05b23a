#pragma once

#include "dialogs/mod_opensavefile.h"

#include <QFileDialog>

class QLineEdit;
class WildcardProxyModel;

namespace dialogs {

// Qt's save dialog, made to treat its name field as a person expects: a
// pattern there ("*.txt") filters the list instead of being taken for a file
// name, a typed name is used exactly as typed, and choosing a type entry
// filters the list without touching the typed name.
class SaveFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    SaveFileDialog(QWidget *owner, const mod_OpenSaveFile::FilterList &filters, const QString &initialFolder,
                   const QString &initialName);

    // The patterns that decide which files the list shows now.
    QStringList listedPatterns() const;

    // A pattern in the name field filters the list and keeps the dialog open;
    // anything else is Qt's accept, with its question before replacing.
    void accept() override;

private:
    QLineEdit *nameField() const;
    void useFilterEntry(const QString &description);
    void rememberName(const QString &name);
    void listAllFilesInModel();

    mod_OpenSaveFile::FilterList m_filters;
    WildcardProxyModel *m_listFilter = nullptr;
    QString m_previousName;
    QString m_currentName;
};

// Whether text in a name field is a pattern rather than a file name.
bool IsFileNamePattern(const QString &text);
// The patterns of a name field's text: "*.txt;*.log" holds two.
QStringList PatternsOf(const QString &text);

} // namespace dialogs
