/*
 * Compares the desktop entry with the metainfo, and both with values the build passes in as
 * macros. initTestCase parses the two files once into members, and the other slots only read them;
 * if it fails, Qt Test runs none of those slots. The icon and the screenshots are looked up in the
 * source data folder, not in the configured one that holds the parsed files.
 */
#include "version/project.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>
#include <QXmlStreamReader>

// The desktop entry, the metainfo and the installed icon name must all use
// one application id, and the metainfo's release must be the project's
// version: the validators check each file alone, not that they agree.
class TestDesktopFiles : public QObject
{
    Q_OBJECT

private:
    const QString appId = QStringLiteral(QUORVEL_APP_ID);
    const QString dataDir = QStringLiteral(QUORVEL_CONFIGURED_DATA_DIR);

    QMap<QString, QString> desktopEntry;
    QString metainfoId;
    QString launchable;
    QString binary;
    QString name;
    // In the order of the document, which newestReleaseIsTheProjectVersion relies on.
    QStringList releases;
    QStringList screenshotUrls;

private Q_SLOTS:
    void initTestCase()
    {
        QFile desktop(dataDir + QStringLiteral("/") + appId + QStringLiteral(".desktop"));
        QVERIFY2(desktop.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(desktop.fileName()));
        bool inMainGroup = false;
        while (!desktop.atEnd()) {
            // Trimming removes the newline. A line is split at its first equals sign, so "Exec=a
            // b=c" gives the key "Exec" and the value "a b=c".
            const QString line = QString::fromUtf8(desktop.readLine()).trimmed();
            // Each group header sets the flag anew, so a Name or Exec in a later group, such as a
            // desktop action, cannot replace the main one.
            if (line.startsWith(QLatin1Char('[')))
                inMainGroup = line == QStringLiteral("[Desktop Entry]");
            else if (inMainGroup && line.contains(QLatin1Char('=')))
                desktopEntry.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }

        QFile metainfo(dataDir + QStringLiteral("/") + appId + QStringLiteral(".metainfo.xml"));
        QVERIFY2(metainfo.open(QIODevice::ReadOnly), qPrintable(metainfo.fileName()));
        QXmlStreamReader xml(&metainfo);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // Elements are matched by name at whatever depth they stand. For the single members a
            // later element replaces an earlier one, while releases and images are collected.
            const auto element = xml.name();
            if (element == QLatin1String("id"))
                metainfoId = xml.readElementText();
            else if (element == QLatin1String("launchable"))
                launchable = xml.readElementText();
            else if (element == QLatin1String("binary"))
                binary = xml.readElementText();
            else if (element == QLatin1String("name"))
                name = xml.readElementText();
            else if (element == QLatin1String("release"))
                releases.append(xml.attributes().value(QLatin1String("version")).toString());
            else if (element == QLatin1String("image"))
                screenshotUrls.append(xml.readElementText());
        }
        // atEnd() also becomes true on a parse error, so only this check tells a complete document
        // from a broken one.
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }

    void desktopEntryStartsTheProgram()
    {
        QCOMPARE(desktopEntry.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(desktopEntry.value(QStringLiteral("Name")), QStringLiteral("Quorvel"));
        QCOMPARE(desktopEntry.value(QStringLiteral("Exec")), QStringLiteral("quorvel"));
        QCOMPARE(desktopEntry.value(QStringLiteral("Icon")), appId);
    }

    void metainfoNamesTheSameApplication()
    {
        QCOMPARE(metainfoId, appId);
        QCOMPARE(launchable, appId + QStringLiteral(".desktop"));
        QCOMPARE(binary, desktopEntry.value(QStringLiteral("Exec")));
        QCOMPARE(name, desktopEntry.value(QStringLiteral("Name")));
    }

    void newestReleaseIsTheProjectVersion()
    {
        // Ends the test here when the list is empty, since first() needs an element.
        QVERIFY(!releases.isEmpty());
        // A new release therefore has to be entered above the older ones.
        QCOMPARE(releases.first(), QStringLiteral(QUORVEL_VERSION));
    }

    void scalableIconIsInTheRepository()
    {
        QVERIFY(QFileInfo::exists(QStringLiteral(QUORVEL_SOURCE_DATA_DIR "/icons/quorvel.svg")));
    }

    void screenshotsAreKeptInTheRepository()
    {
        // Without this, a metainfo that names no screenshots would pass, as the loop would have
        // nothing to check.
        QVERIFY(!screenshotUrls.isEmpty());
        for (const QString &url : std::as_const(screenshotUrls)) {
            // The part after the last slash: a URL ending in "/data/screenshots/main.png" gives
            // "main.png", which must then exist in the source folder.
            const QString file = url.section(QLatin1Char('/'), -1);
            QVERIFY2(url.endsWith(QStringLiteral("/data/screenshots/") + file), qPrintable(url));
            QVERIFY2(QFileInfo::exists(QStringLiteral(QUORVEL_SOURCE_DATA_DIR "/screenshots/") + file), qPrintable(file));
        }
    }
};

// No application object is made, as these tests need only files and text.
QTEST_APPLESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
