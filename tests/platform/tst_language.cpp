// The language of the program's texts, from the locale the environment names.
#include "platform/language.h"
#include "testfiles.h"

#include <QTest>

using platform::Language;

// QtTest keeps the cells of a table by their metatype, so the enum must be declared as one before
// addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(platform::Language)

class TestLanguage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void languageOfTheLocale_data()
    {
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcMessages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<Language>("language");
        // A null array stands for a variable that is not set, as opposed to the empty ones in the
        // last rows.
        const QByteArray none;
        QTest::newRow("nothing set") << none << none << none << Language::Japanese;
        QTest::newRow("LANG=ja_JP.UTF-8") << none << none << QByteArray("ja_JP.UTF-8") << Language::Japanese;
        QTest::newRow("LANG=ja_JP.eucJP") << none << none << QByteArray("ja_JP.eucJP") << Language::Japanese;
        QTest::newRow("LANG=ja") << none << none << QByteArray("ja") << Language::Japanese;
        // C and POSIX name no language, so they give the same default as having nothing set.
        QTest::newRow("LANG=C") << none << none << QByteArray("C") << Language::Japanese;
        QTest::newRow("LANG=C.UTF-8") << none << none << QByteArray("C.UTF-8") << Language::Japanese;
        QTest::newRow("LANG=C.utf8") << none << none << QByteArray("C.utf8") << Language::Japanese;
        QTest::newRow("LANG=POSIX") << none << none << QByteArray("POSIX") << Language::Japanese;
        QTest::newRow("LANG=en_US.UTF-8") << none << none << QByteArray("en_US.UTF-8") << Language::English;
        QTest::newRow("LANG=en_GB") << none << none << QByteArray("en_GB") << Language::English;
        QTest::newRow("LANG=de_DE.UTF-8") << none << none << QByteArray("de_DE.UTF-8") << Language::English;
        QTest::newRow("LANG=de_DE@euro") << none << none << QByteArray("de_DE@euro") << Language::English;
        // This shares its first letter with "ja", so a match on less than the whole language code
        // would fail here.
        QTest::newRow("LANG=jv_ID (not Japanese)") << none << none << QByteArray("jv_ID.UTF-8") << Language::English;
        QTest::newRow("LC_MESSAGES over LANG")
            << none << QByteArray("en_US.UTF-8") << QByteArray("ja_JP.UTF-8") << Language::English;
        QTest::newRow("LC_MESSAGES=ja_JP over LANG=en_US")
            << none << QByteArray("ja_JP.UTF-8") << QByteArray("en_US.UTF-8") << Language::Japanese;
        // C is a value like others and ends the search: if it were skipped, LANG=en_US would give
        // English.
        QTest::newRow("LC_MESSAGES=C over LANG=en_US")
            << none << QByteArray("C") << QByteArray("en_US.UTF-8") << Language::Japanese;
        QTest::newRow("LC_ALL over LC_MESSAGES and LANG")
            << QByteArray("en_US.UTF-8") << QByteArray("ja_JP.UTF-8") << QByteArray("ja_JP.UTF-8") << Language::English;
        QTest::newRow("LC_ALL=C over LANG=en_US")
            << QByteArray("C.UTF-8") << none << QByteArray("en_US.UTF-8") << Language::Japanese;
        QTest::newRow("LC_ALL=ja_JP over LC_MESSAGES=en_US")
            << QByteArray("ja_JP.UTF-8") << QByteArray("en_US.UTF-8") << none << Language::Japanese;
        // An empty variable counts as not set, so the search moves on. LC_MESSAGES=fr_FR then
        // decides, and LANG=ja_JP is not reached, which gives English.
        QTest::newRow("LC_ALL empty: LC_MESSAGES")
            << QByteArray("") << QByteArray("fr_FR.UTF-8") << QByteArray("ja_JP.UTF-8") << Language::English;
        QTest::newRow("LC_ALL and LC_MESSAGES empty: LANG")
            << QByteArray("") << QByteArray("") << QByteArray("en_US.UTF-8") << Language::English;
    }
    // The row is checked twice: first with the three values passed as arguments, then through the
    // environment. All three variables are written each time, so that neither the caller's locale
    // nor an earlier row decides the result.
    void languageOfTheLocale()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcMessages);
        QFETCH(QByteArray, lang);
        QFETCH(Language, language);
        QCOMPARE(platform::LanguageFor(lcAll, lcMessages, lang), language);

        // The process's own environment reads the same three variables.
        testfiles::setOrUnsetEnv("LC_ALL", lcAll);
        testfiles::setOrUnsetEnv("LC_MESSAGES", lcMessages);
        testfiles::setOrUnsetEnv("LANG", lang);
        // This must follow all three writes, since a value left in a variable of higher rank would
        // hide the one under test.
        QCOMPARE(platform::UserLanguage(), language);
    }
};

QTEST_GUILESS_MAIN(TestLanguage)
#include "tst_language.moc"
