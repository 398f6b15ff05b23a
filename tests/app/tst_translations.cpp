// The program's texts in the user's language: English under an English
// locale, exactly as written (Japanese) under a Japanese one and under C.
#include "formfixture.h"
#include "testfiles.h"

#include "app/translations.h"
#include "console/commandconsole.h"
#include "forms/twips.h"
#include "notify/commandendmessage.h"
#include "pane/outputpane.h"
#include "platform/terminal.h"
#include "runner/capturenotice.h"
#include "screen/commandoutput.h"
#include "settings/settingsmessage.h"
#include "windows/form1.h"
#include "windows/frm_version.h"
#include "windows/frmmenu.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <optional>

namespace {

const QString kBuiltCatalogues = QStringLiteral(QUORVEL_TRANSLATIONS_DIR);

// Sets all three variables on each call, so that nothing inherited from the tester's session or
// left by an earlier row decides the language. For messages LC_ALL goes before LC_MESSAGES, and
// that before LANG.
void putLocale(const QByteArray &lcAll, const QByteArray &lcMessages, const QByteArray &lang)
{
    // An empty value in the rows stands for a variable that is not set.
    const auto orNull = [](const QByteArray &value) { return value.isEmpty() ? QByteArray() : value; };
    testfiles::setOrUnsetEnv("LC_ALL", orNull(lcAll));
    testfiles::setOrUnsetEnv("LC_MESSAGES", orNull(lcMessages));
    testfiles::setOrUnsetEnv("LANG", orNull(lang));
}

} // namespace

// Each row gets its own translations and its own window: startIn() makes them, the test compares
// the texts, and cleanup() takes them down again before the next locale.
class TestTranslations : public QObject
{
    Q_OBJECT

    std::optional<app::Translations> m_translations;
    // Empty until startIn() has run; form() and statusText() must not be called before.
    std::optional<FormFixture> m_fixture;

    windows::Form1 &form() { return m_fixture->form(); }
    QString statusText() { return form().findChild<QLabel *>(QStringLiteral("exitStatus"))->text(); }

    // The order matters: UserLanguage() is asked once the variables are set, and the translations
    // exist before the fixture makes the window, so that texts set during construction are already
    // in the language.
    void startIn(const QByteArray &lcAll, const QByteArray &lcMessages, const QByteArray &lang)
    {
        putLocale(lcAll, lcMessages, lang);
        m_translations.emplace(platform::UserLanguage(), QStringList{kBuiltCatalogues});
        m_fixture.emplace();
    }

private Q_SLOTS:
    // Qt Test calls this after each row, a failed one too. The window goes before the translations
    // it was made under; where a test made neither, both resets do nothing.
    void cleanup()
    {
        m_fixture.reset();
        m_translations.reset();
        putLocale({}, {}, {});
    }

    // The build puts the catalogue where the program looks for it; an
    // installed copy looks in its prefix's share folder.
    void catalogueBesideTheExecutable()
    {
        const QString executableFolder = QFileInfo(QStringLiteral(QUORVEL_EXECUTABLE)).absolutePath();
        // Two folders are expected: the first for the build, the last for an installed copy, where
        // /usr/bin leads to /usr/share.
        const QStringList folders = app::TranslationFolders(executableFolder);
        QCOMPARE(folders.size(), 2);
        QVERIFY(QFileInfo::exists(folders.first() + QStringLiteral("/quorvel_en.qm")));
        QCOMPARE(app::TranslationFolders(QStringLiteral("/usr/bin")).last(),
                 QStringLiteral("/usr/share/quorvel/translations"));
    }

    // The menu, the about box, a message in the pane and the status label,
    // in a real window; the other messages from where they are made.
    void textsInTheLanguage_data()
    {
        // The texts are compared by position: entry n of either list belongs to texts[n] in
        // textsInTheLanguage(). A new text goes at the same place in both lists.
        QTest::addColumn<QByteArray>("lcAll");
        QTest::addColumn<QByteArray>("lcMessages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QStringList>("texts");
        const QStringList japanese = {
            QStringLiteral("結果をファイルに出力"),
            QStringLiteral("バージョン情報"),
            QStringLiteral("終了"),
            QStringLiteral("バージョン情報"),
            QStringLiteral("終了コード 3"),
            QStringLiteral("端末が必要です: Ctrl+Enter で端末で実行します"),
            QStringLiteral("…' コマンドが長すぎるため受け付けません（"),
            QStringLiteral("履歴を検索:"),
            QStringLiteral("中断したため、残りの 1,234 バイトは表示しません"),
            QStringLiteral("'x' コマンドは受け付けません"),
            QStringLiteral("設定を /x に保存できませんでした"),
            QStringLiteral("[何かキーを押すとウィンドウを閉じます]"),
            QStringLiteral("コマンドの終了後に閉じます (Esc か再度閉じると即終了)"),
            QStringLiteral("make -j8: 終了コード 2 (1 分 12 秒)"),
        };
        const QStringList english = {
            QStringLiteral("Save Output to File"),
            QStringLiteral("About"),
            QStringLiteral("Quit"),
            QStringLiteral("About"),
            QStringLiteral("Exit code 3"),
            QStringLiteral("Needs a terminal: Ctrl+Enter runs it in one"),
            QStringLiteral("…' is too long and is not accepted ("),
            QStringLiteral("Search history:"),
            QStringLiteral("Stopped; the remaining 1,234 bytes are not shown"),
            QStringLiteral("The command 'x' is not accepted"),
            QStringLiteral("Could not save the settings in /x"),
            QStringLiteral("[Press any key to close this window]"),
            QStringLiteral("Closes after the command (Esc, close again: now)"),
            QStringLiteral("make -j8: Exit code 2 (1 min 12 s)"),
        };
        const QByteArray none;
        // en_US here and en_GB below both expect the one English list.
        QTest::newRow("LANG=en_US.UTF-8") << none << none << QByteArray("en_US.UTF-8") << english;
        QTest::newRow("LANG=ja_JP.UTF-8") << none << none << QByteArray("ja_JP.UTF-8") << japanese;
        QTest::newRow("LANG=C.UTF-8") << none << none << QByteArray("C.UTF-8") << japanese;
        QTest::newRow("nothing set") << none << none << none << japanese;
        // LC_MESSAGES and LANG disagree, and the former decides: English in spite of ja_JP.
        QTest::newRow("LC_MESSAGES=en_GB.UTF-8, LANG=ja_JP.UTF-8")
            << none << QByteArray("en_GB.UTF-8") << QByteArray("ja_JP.UTF-8") << english;
        // LC_ALL=C.UTF-8 overrides an English LANG, so the texts stay as written in the source.
        QTest::newRow("LC_ALL=C.UTF-8, LANG=en_US.UTF-8")
            << QByteArray("C.UTF-8") << none << QByteArray("en_US.UTF-8") << japanese;
    }
    void textsInTheLanguage()
    {
        QFETCH(QByteArray, lcAll);
        QFETCH(QByteArray, lcMessages);
        QFETCH(QByteArray, lang);
        QFETCH(QStringList, texts);
        startIn(lcAll, lcMessages, lang);
        QVERIFY(m_fixture->isReady());

        windows::frmMenu &menu = windows::frmMenu::Get(form());
        QCOMPARE(menu.fsav->text(), texts[0]);
        QCOMPARE(menu.mver->text(), texts[1]);
        QCOMPARE(menu.mend->text(), texts[2]);
        QCOMPARE(windows::frm_Version::Get().windowTitle(), texts[3]);

        m_fixture->enter(QStringLiteral("exit 3"));
        QCOMPARE(statusText(), texts[4]);
        // Imitates a program that fails for want of a terminal. The status must then show the hint
        // about Ctrl+Enter, not exit code 1.
        m_fixture->enter(QStringLiteral("echo 'top: failed tty get' >&2; exit 1"));
        QCOMPARE(statusText(), texts[5]);
        // With "echo " the command is 200,005 characters long and is refused. The expected text
        // begins at the ellipsis that ends the shortened command and stops at the opening bracket,
        // so the row does not depend on what follows there.
        m_fixture->enter(QStringLiteral("echo ") + QString(200000, QLatin1Char('x')));
        QVERIFY2(form().Text2->text().contains(texts[6]), qPrintable(form().Text2->text()));

        // Ctrl+R brings up the history search. Its label is looked for by text among all labels of
        // the form, and a failure lists them joined by bars.
        QTest::keyClick(form().Combo1, Qt::Key_R, Qt::ControlModifier);
        QStringList labels;
        for (QLabel *label : form().findChildren<QLabel *>())
            labels << label->text();
        QVERIFY2(labels.contains(texts[7]), qPrintable(labels.join(u'|')));

        // From here on the messages are taken straight from the functions that make them, with no
        // need to bring about each situation in the window. 1234 must come out grouped, as 1,234.
        QCOMPARE(runner::EndedEarlyNotice(1234), texts[8]);
        QCOMPARE(console::CommandFailureMessage(QStringLiteral("x")), texts[9]);
        QCOMPARE(settings::NotSavedMessage(QStringLiteral("/x")), texts[10]);
        QCOMPARE(platform::TerminalHoldMessage(), texts[11]);
        QCOMPARE(windows::Form1::ClosingAfterCommandMessage(), texts[12]);
        // The duration is in milliseconds: 72000 is 72 seconds, shown as 1 min 12 s.
        QCOMPARE(notify::CommandEndMessage(QStringLiteral("make -j8"), {.exitStatus = 2}, 72000), texts[13]);
        // It is read whole in the directory label, the window at its designed width.
        QVERIFY(form().Label1->width() <= forms::TwipsToPixelsX(5055) + 1);
        // The width the text needs in the label's own font is compared with the room inside the
        // label. The check before it keeps the label from passing merely by having grown; the one
        // pixel there allows for rounding.
        const int needed = QFontMetrics(form().Label1->font()).horizontalAdvance(texts[12]);
        QVERIFY2(needed <= form().Label1->contentsRect().width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(form().Label1->contentsRect().width())));
    }
};

// Needs the full application object, since the test makes real widgets and sends them keys.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
