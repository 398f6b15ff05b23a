#pragma once

#include <QList>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStringList>

namespace dialogs {

// Sits between a file dialog and its file system model and decides which
// files the dialog lists; folders always stay. Patterns match names as the
// user reads them: case-insensitively, with "*.*" and "*" matching every
// name, those without an extension included.
class WildcardProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setPatterns(const QStringList &patterns);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QStringList m_patterns;
    QList<QRegularExpression> m_expressions;
    bool m_matchesEverything = true;
};

} // namespace dialogs
