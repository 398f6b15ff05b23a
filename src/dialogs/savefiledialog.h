#pragma once

#include "dialogs/mod_opensavefile.h"

#include <QFileDialog>

class QLineEdit;

namespace dialogs {

class WildcardProxyModel;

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

} // namespace dialogs
