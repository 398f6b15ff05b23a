// The English catalogue: complete, current and faithful to its sources.
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString kSource = QStringLiteral(QUORVEL_SOURCE_DIR);

QString catalogueFile()
{
    return kSource + QStringLiteral("/translations/quorvel_en.ts");
}

// One entry's English text and the state the .ts file gives it; an empty type marks a finished
// translation.
struct Translation
{
    QString text;
    QString type; // "", "unfinished", "obsolete", "vanished"
};

// The messages of a .ts file by context and source text.
using Catalogue = QMap<std::pair<QString, QString>, Translation>;

// Walks the XML once, remembering the latest context name and source text, and files each
// translation under that pair. It relies on the order of a .ts file: name before its messages,
// source before its translation. Entries are added to what catalogue already holds.
bool readCatalogue(const QString &path, Catalogue &catalogue)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // Taken before readElementText(), which moves the reader on to the end tag, where the
            // attributes are no longer available.
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            catalogue.insert({context, source}, {xml.readElementText(), type});
        }
    }
    // atEnd() is also true after a parse error, so only this check tells a complete file from a
    // broken one.
    return !xml.hasError();
}

// The numbered places (%1, %2, ...) of a text, sorted.
QStringList places(const QString &text)
{
    static const QRegularExpression place(QStringLiteral("%[1-9]"));
    QStringList found;
    for (auto it = place.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    // A translation may put the places in another order: "%2 of %1" and "%1: %2" both give %1, %2.
    // Repeats are kept, so a place used twice must be used twice in both texts.
    found.sort();
    return found;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

    Catalogue m_catalogue;

private Q_SLOTS:
    void initTestCase()
    {
        // The catalogue read here is shared by the later tests. When this fails, QtTest skips
        // them, so they do not run on an empty map.
        QVERIFY(readCatalogue(catalogueFile(), m_catalogue));
        QVERIFY(!m_catalogue.isEmpty());
    }

    // Every text has its English, with the same places to fill in and the
    // same accelerator.
    void everyTextIsTranslated()
    {
        for (auto it = m_catalogue.cbegin(); it != m_catalogue.cend(); ++it) {
            const QString where = it.key().first + QStringLiteral(": ") + it.key().second;
            // Any type at all fails, be it "unfinished", "obsolete" or "vanished".
            QVERIFY2(it->type.isEmpty(), qPrintable(where + QStringLiteral(" is ") + it->type));
            QVERIFY2(!it->text.isEmpty(), qPrintable(where));
            // An English text equal to its source means that the source was copied and not
            // translated.
            QVERIFY2(it->text != it.key().second, qPrintable(where));
            QCOMPARE(places(it->text), places(it.key().second));
            // Compares only how many '&' there are, not which letter they mark, since the English
            // accelerator may sit on another letter.
            QCOMPARE(it->text.count(QLatin1Char('&')), it.key().second.count(QLatin1Char('&')));
        }
    }

    // The catalogue holds exactly the texts that lupdate finds in src/ now.
    void catalogueIsCurrent()
    {
        // lupdate writes to a new file in a temporary folder: the catalogue in the source tree
        // stays untouched, and no earlier entries are merged into the result.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString fresh = folder.filePath(QStringLiteral("quorvel_en.ts"));
        QProcess lupdate;
        // Merges the error output into what readAll() returns, so the failure message below shows
        // why lupdate failed.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(QUORVEL_LUPDATE),
                      {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete"),
                       QStringLiteral("-source-language"), QStringLiteral("ja_JP"), kSource + QStringLiteral("/src"),
                       QStringLiteral("-ts"), fresh});
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());
        Catalogue found;
        QVERIFY(readCatalogue(fresh, found));
        // Without this, a run that found no texts would be reported as a catalogue full of stale
        // entries.
        QVERIFY(!found.isEmpty());
        QStringList missing;
        QStringList stale;
        // Compared in both directions by context and source text: this loop finds texts the
        // catalogue lacks, the next one entries that the sources no longer have. Both lists are
        // complete before either is checked, and the translations themselves play no part.
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            if (!m_catalogue.contains(it.key()))
                missing << it.key().first + QStringLiteral(": ") + it.key().second;
        }
        for (auto it = m_catalogue.cbegin(); it != m_catalogue.cend(); ++it) {
            if (!found.contains(it.key()))
                stale << it.key().first + QStringLiteral(": ") + it.key().second;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the catalogue: ") + missing.join(u'|')));
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("no longer in src/: ") + stale.join(u'|')));
    }

    // A Japanese text in a string of the program is given to translate(),
    // so that lupdate finds it; font family names are names, not texts.
    void noJapaneseTextEscapesTranslation()
    {
        // A string literal on one line, quotes included; a backslash takes the next character with
        // it, so an escaped quote does not end the match.
        static const QRegularExpression literal(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
        static const QRegularExpression japanese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
        // Applied to the text before a literal, hence the $ at its end: translate("form", and
        // optional spaces must come directly before the Japanese string. The context has to be
        // lower-case letters, on the same line.
        static const QRegularExpression translated(QStringLiteral("translate\\(\"[a-z]+\",\\s*$"));
        static const QRegularExpression fontName(QStringLiteral("^\"ＭＳ [^\"]*\"$"));
        QStringList escaped;
        QDirIterator files(kSource + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        int filesRead = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            ++filesRead;
            int number = 0;
            for (const QByteArray &bytes : file.readAll().split('\n')) {
                ++number;
                QString line = QString::fromUtf8(bytes);
                const qsizetype comment = line.indexOf(QStringLiteral("//"));
                if (comment >= 0 && line.left(comment).count(QLatin1Char('"')) % 2 == 0)
                    line.truncate(comment);
                for (auto it = literal.globalMatch(line); it.hasNext();) {
                    const QRegularExpressionMatch match = it.next();
                    // Literals without Japanese characters are of no interest, and a literal that
                    // is wholly a font name with the full-width prefix is allowed to stand.
                    if (!match.captured().contains(japanese) || fontName.match(match.captured()).hasMatch())
                        continue;
                    // Collected as file:line instead of failing at once, so one run lists each
                    // place found.
                    if (!translated.match(line.left(match.capturedStart())).hasMatch())
                        escaped << files.fileName() + QLatin1Char(':') + QString::number(number);
                }
            }
        }
        // A wrong source path would yield no files and so no escaped texts; this floor keeps the
        // test from passing on nothing.
        QVERIFY(filesRead > 50);
        QVERIFY2(escaped.isEmpty(), qPrintable(escaped.join(u' ')));
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
