// Every include line of src/ against the arrows between the libraries. The
// build already refuses a header of a library that is not linked; this test
// covers what the compiler alone lets through.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

struct Layer
{
    bool coreOnly = false;
    bool dbus = false; // Qt D-Bus beside Qt Core
    QSet<QString> below; // folders linked, directly or through another
};

QMap<QString, Layer> readLayers()
{
    QMap<QString, Layer> layers;
    QMap<QString, QStringList> direct;
    QFile file(QStringLiteral(QUORVEL_LAYERS_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return layers;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(line).split(QLatin1Char(':'));
        if (fields.size() != 3)
            continue;
        layers[fields[0]].coreOnly = fields[1] == QLatin1String("core") || fields[1] == QLatin1String("dbus");
        layers[fields[0]].dbus = fields[1] == QLatin1String("dbus");
        direct[fields[0]] = fields[2].split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    for (auto it = layers.begin(); it != layers.end(); ++it) {
        QStringList pending = direct.value(it.key());
        while (!pending.isEmpty()) {
            const QString next = pending.takeLast();
            if (!it->below.contains(next)) {
                it->below.insert(next);
                pending += direct.value(next);
            }
        }
    }
    return layers;
}

struct Include
{
    int line;
    bool quoted;
    QString path;
};

QList<Include> includesOf(const QString &path)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])"));
    QList<Include> includes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return includes;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(file.readLine()));
        if (match.hasMatch())
            includes.append({number, match.captured(1) == QLatin1String("\""), match.captured(2)});
    }
    return includes;
}

QStringList sourcesIn(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.h.in")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

bool isQtHeaderOf(const QString &module, const QString &includes, const QString &header)
{
    for (const QString &root : includes.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QFile::exists(root + QLatin1Char('/') + header) || QFile::exists(root + QLatin1Char('/') + module + QLatin1Char('/') + header))
            return header.startsWith(module + QLatin1Char('/')) || !header.contains(QLatin1Char('/'));
    }
    return false;
}

bool isQtCoreHeader(const QString &header)
{
    return isQtHeaderOf(QStringLiteral("QtCore"), QStringLiteral(QUORVEL_QTCORE_INCLUDES), header);
}

bool isQtDBusHeader(const QString &header)
{
    return isQtHeaderOf(QStringLiteral("QtDBus"), QStringLiteral(QUORVEL_QTDBUS_INCLUDES), header);
}

// The include lines of files that break the rules of layer: a quoted path
// must name the layer's own folder or one below it, without climbing out of
// it; a Core-only layer includes no Qt header outside Qt Core (and Qt D-Bus
// for a layer that links it).
QStringList violations(const QStringList &files, const QString &folder, const Layer &layer,
                       const QStringList &alsoAllowed = {})
{
    QStringList found;
    for (const QString &file : files) {
        for (const Include &include : includesOf(file)) {
            const QString where = QStringLiteral("%1:%2: %3").arg(file).arg(include.line).arg(include.path);
            if (include.quoted) {
                if (include.path.endsWith(QLatin1String(".moc")))
                    continue;
                const QString top = include.path.section(QLatin1Char('/'), 0, 0);
                const bool inOwnFolder = !include.path.contains(QLatin1Char('/'));
                if (include.path.contains(QLatin1String("..")))
                    found << where + QStringLiteral(" (climbs out of its folder)");
                else if (!inOwnFolder && top != folder && !layer.below.contains(top))
                    found << where + QStringLiteral(" (not below ") + folder + QLatin1Char(')');
            } else if (layer.coreOnly && include.path.startsWith(QLatin1Char('Q')) && !isQtCoreHeader(include.path)
                       && !(layer.dbus && isQtDBusHeader(include.path)) && !alsoAllowed.contains(include.path)) {
                found << where + QStringLiteral(" (not Qt Core)");
            }
        }
    }
    return found;
}

// The definitions of a header that stand outside the namespace of its
// library and of the design's modules: a line at the left margin that
// declares something, with the namespaces open around it. Declarations of
// another library's classes in that library's namespace, Qt's macros (which
// stand outside every namespace) and specialisations in std are let through.
QStringList definitionsOutside(const QString &path, const QString &folder)
{
    static const QStringList designModules{QStringLiteral("Module1"), QStringLiteral("mod_RGN_Proc"),
                                           QStringLiteral("mod_RGN_UserFunction"), QStringLiteral("mod_OpenSaveFile")};
    static const QRegularExpression opening(QStringLiteral(R"(^namespace ([\w:]+) \{$)"));
    static const QRegularExpression forwardBlock(QStringLiteral(R"(^namespace [\w:]+ \{ (class|struct) \w+; \}$)"));
    static const QRegularExpression forward(QStringLiteral(R"(^(class|struct) \w+;$)"));
    static const QRegularExpression access(QStringLiteral(R"(^(public|protected|private)( Q_SLOTS)?:|^Q_SIGNALS:)"));
    QStringList found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {path + QStringLiteral(": unreadable")};
    QStringList open;
    QString previous;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine()).chopped(1);
        if (const QRegularExpressionMatch match = opening.match(line); match.hasMatch()) {
            open.append(match.captured(1));
        } else if (line.startsWith(QLatin1String("} // namespace"))
                   || (line == QLatin1String("}") && forward.match(previous).hasMatch())) {
            if (!open.isEmpty())
                open.removeLast();
        } else if (!line.isEmpty() && !line.front().isSpace() && !line.startsWith(QLatin1Char('#'))
                   && !line.startsWith(QLatin1String("//")) && !line.startsWith(QLatin1Char('}'))
                   && !line.startsWith(QLatin1Char('{')) && !access.match(line).hasMatch()
                   && !forwardBlock.match(line).hasMatch() && !line.startsWith(QLatin1String("Q_"))
                   && !(forward.match(line).hasMatch() && (open.isEmpty() ? line.contains(QLatin1String(" Q")) : true))) {
            const QString outer = open.isEmpty() ? QString() : open.first().section(QStringLiteral("::"), 0, 0);
            if (outer != folder && outer != QLatin1String("std") && !designModules.contains(outer))
                found << QStringLiteral("%1:%2: %3").arg(path).arg(number).arg(line);
        }
        if (!line.trimmed().isEmpty())
            previous = line;
    }
    return found;
}

const QString kSource = QStringLiteral(QUORVEL_SOURCE_DIR);

} // namespace

class TestLayering : public QObject
{
    Q_OBJECT

    QMap<QString, Layer> m_layers = readLayers();

private Q_SLOTS:
    void everyFolderIsALibrary()
    {
        QVERIFY(!m_layers.isEmpty());
        const QStringList folders = QDir(kSource + QStringLiteral("/src")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &folder : folders)
            QVERIFY2(m_layers.contains(folder), qPrintable(folder));
    }

    void nothingPointsUp_data()
    {
        QTest::addColumn<QString>("folder");
        for (auto it = m_layers.cbegin(); it != m_layers.cend(); ++it)
            QTest::newRow(qPrintable(it.key())) << it.key();
    }
    void nothingPointsUp()
    {
        QFETCH(QString, folder);
        const Layer layer = m_layers.value(folder);
        QStringList files = sourcesIn(kSource + QStringLiteral("/src/") + folder);
        const QStringList found = violations(files, folder, layer);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        for (const QString &below : layer.below)
            QVERIFY2(!m_layers.value(below).below.contains(folder), qPrintable(below + QStringLiteral(" links back")));
    }

    // Every definition in a library's headers is in the namespace named as
    // its folder, or in one of the design's modules.
    void headersDefineInTheirNamespace_data() { nothingPointsUp_data(); }
    void headersDefineInTheirNamespace()
    {
        QFETCH(QString, folder);
        QStringList found;
        QDirIterator it(kSource + QStringLiteral("/src/") + folder, {QStringLiteral("*.h")}, QDir::Files);
        while (it.hasNext())
            found += definitionsOutside(it.next(), folder);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The tests of a Core-only library are held to Qt Core as it is, and to
    // its own layer (plus the tests' own helpers, which sit beside them).
    void coreTestsStayCore_data()
    {
        QTest::addColumn<QString>("folder");
        for (auto it = m_layers.cbegin(); it != m_layers.cend(); ++it) {
            if (it->coreOnly && QDir(kSource + QStringLiteral("/tests/") + it.key()).exists())
                QTest::newRow(qPrintable(it.key())) << it.key();
        }
    }
    void coreTestsStayCore()
    {
        QFETCH(QString, folder);
        Layer layer = m_layers.value(folder);
        layer.below.insert(folder);
        const QStringList qtTest{QStringLiteral("QTest"), QStringLiteral("QSignalSpy")};
        const QStringList found =
            violations(sourcesIn(kSource + QStringLiteral("/tests/") + folder), folder, layer, qtTest);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
