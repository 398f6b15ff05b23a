#include "dialogs/savefiledialog.h"

#include "dialogs/wildcardproxymodel.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QRegularExpression>

namespace dialogs {

namespace {

// Whether text in a name field is a pattern rather than a file name.
bool IsFileNamePattern(const QString &text)
{
    return text.contains(QLatin1Char('*')) || text.contains(QLatin1Char('?'));
}

// The patterns of a name field's text: "*.txt;*.log" holds two.
QStringList PatternsOf(const QString &text)
{
    QStringList patterns;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString pattern = part.trimmed();
        if (!pattern.isEmpty())
            patterns.append(pattern);
    }
    return patterns;
}

// The name without its extension, as Qt cuts it when it swaps extensions.
QString withoutSuffix(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix();
    return suffix.isEmpty() ? name : name.chopped(suffix.size());
}

// The extension that Qt's dialog gives a typed name when the entry is chosen:
// that of the first pattern it reads between the entry's parentheses.
QString extensionQtGives(const QString &description)
{
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = inParentheses.match(description);
    const QString patterns = match.hasMatch() ? match.captured(1) : description;
    return QFileInfo(patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0)).suffix();
}

} // namespace

SaveFileDialog::SaveFileDialog(QWidget *owner, const mod_OpenSaveFile::FilterList &filters,
                               const QString &initialFolder, const QString &initialName)
    : QFileDialog(owner), m_filters(filters)
{
    // Qt's own dialog on every desktop: the name-field behaviour below exists
    // only there, and it is the same wherever the program runs.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    m_listFilter = new WildcardProxyModel(this);
    setProxyModel(m_listFilter);

    QStringList descriptions;
    for (const mod_OpenSaveFile::FileFilter &filter : filters)
        descriptions.append(filter.description);
    setNameFilters(descriptions);
    listAllFilesInModel();
    if (!filters.isEmpty())
        m_listFilter->setPatterns(PatternsOf(filters.first().pattern));

    if (QLineEdit *name = nameField())
        connect(name, &QLineEdit::textChanged, this, &SaveFileDialog::rememberName);
    connect(this, &QFileDialog::filterSelected, this, &SaveFileDialog::useFilterEntry);

    setDirectory(initialFolder);
    if (!initialName.isEmpty())
        selectFile(initialName);
    if (IsFileNamePattern(initialName))
        m_listFilter->setPatterns(PatternsOf(initialName));
}

QLineEdit *SaveFileDialog::nameField() const
{
    return findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
}

void SaveFileDialog::listAllFilesInModel()
{
    // Qt's model reads "*.*" literally and would hide names without a dot;
    // the proxy does all the filtering instead.
    if (auto *files = qobject_cast<QFileSystemModel *>(m_listFilter->sourceModel()))
        files->setNameFilters({});
}

void SaveFileDialog::rememberName(const QString &name)
{
    m_previousName = m_currentName;
    m_currentName = name;
}

void SaveFileDialog::useFilterEntry(const QString &description)
{
    listAllFilesInModel();
    for (const mod_OpenSaveFile::FileFilter &filter : m_filters) {
        if (filter.description == description) {
            m_listFilter->setPatterns(PatternsOf(filter.pattern));
            break;
        }
    }
    // Qt has just swapped the typed name's extension for the entry's ("a.txt"
    // became "a.*"); the name is the user's, so it is put back.
    QLineEdit *name = nameField();
    const QString extension = extensionQtGives(description);
    if (!name || extension.isEmpty() || QFileInfo(m_previousName).suffix().isEmpty())
        return;
    const QString swapped = withoutSuffix(m_previousName) + extension;
    if (name->text() == swapped && swapped != m_previousName)
        name->setText(m_previousName);
}

void SaveFileDialog::accept()
{
    const QLineEdit *name = nameField();
    const QString typed = name ? name->text().trimmed() : QString();
    if (IsFileNamePattern(typed)) {
        m_listFilter->setPatterns(PatternsOf(typed));
        return;
    }
    QFileDialog::accept();
}

} // namespace dialogs
