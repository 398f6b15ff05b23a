/*
 * Turns wildcard patterns into regular expressions once, when they are set, then tests file names
 * against them row by row; one match is enough to keep a file.
 */
#include "dialogs/wildcardproxymodel.h"

#include <QFileSystemModel>

#include <algorithm>

namespace dialogs {

namespace {

bool matchesEveryName(const QString &pattern)
{
    return pattern == QLatin1String("*") || pattern == QLatin1String("*.*");
}

QList<QRegularExpression> expressionsFor(const QStringList &patterns)
{
    QList<QRegularExpression> expressions;
    for (const QString &pattern : patterns)
        expressions.append(QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive));
    return expressions;
}

} // namespace

void WildcardProxyModel::setPatterns(const QStringList &patterns)
{
    m_patterns = patterns;
    m_expressions = expressionsFor(patterns);
    // An empty list filters nothing. "*.*" is caught here because, as a wildcard, it demands a dot
    // and would hide "README".
    m_matchesEverything = patterns.isEmpty() || std::any_of(patterns.begin(), patterns.end(), matchesEveryName);
    // Makes the view test its rows again with the new patterns.
    invalidateFilter();
}

bool WildcardProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    // A source that is no QFileSystemModel is left unfiltered, since names and folders are asked
    // of that class.
    if (!files || files->isDir(index) || m_matchesEverything)
        return true;
    const QString name = files->fileName(index);
    return std::any_of(m_expressions.begin(), m_expressions.end(),
                       [&](const QRegularExpression &e) { return e.match(name).hasMatch(); });
}

} // namespace dialogs
