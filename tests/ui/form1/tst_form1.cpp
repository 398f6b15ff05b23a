/*
 * Types a line into the combo box of a real, shown Form1 and checks the output and the history it
 * leaves. Each test gets a new temporary folder, which becomes the current directory and holds the
 * application path, and a new form. cleanup deletes the forms before it puts the directory and the
 * path back.
 */
#include "platform/drives.h"
#include "platform/forms.h"
#include "settings/applicationpath.h"
#include "settings/mod_rgn_userfunction.h"
#include "ui/form1.h"
#include "ui/layoutrule.h"
#include "ui/outputpane/outputpane.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

class TestForm1 : public QObject
{
    Q_OBJECT

    std::optional<QTemporaryDir> m_dir;
    QString m_startDirectory;
    int m_ends = 0;
    // Turns null when the form is destroyed elsewhere, so that cleanup can delete it without a
    // check.
    QPointer<Form1> m_form;

    Form1 &form() { return *m_form; }

    void type(const QString &line, Qt::Key key = Qt::Key_Return, Qt::KeyboardModifiers modifiers = {})
    {
        // Keys reach the combo box, which has the focus, as they do from a keyboard.
        QTest::keyClicks(form().Combo1, line);
        QTest::keyClick(form().Combo1, key, modifiers);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("ComSpec", "/bin/sh");
        m_startDirectory = platform::CurrentDirectory();
        platform::SetEndProcessHandler([this] { ++m_ends; });
    }
    void init()
    {
        m_dir.emplace();
        settings::SetApplicationFilePathForTesting(m_dir->filePath(QStringLiteral("quorvel")));
        platform::ChangeDirectory(m_dir->path());
        m_ends = 0;
        m_form = new Form1;
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
    }
    void cleanup()
    {
        delete m_form;
        for (platform::Form *f : platform::Forms())
            delete f;
        // The process has to leave the temporary folder before m_dir.reset() removes it.
        platform::ChangeDirectory(m_startDirectory);
        settings::SetApplicationFilePathForTesting(QString());
        m_dir.reset();
    }

    void enterRunsTheLine_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        // The keypad sends a key code of its own together with a modifier, so it needs its own
        // row.
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void enterRunsTheLine()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        type(QStringLiteral("echo hi"), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // There is no wait here: the output must be in Text2 by the time type() returns.
        QCOMPARE(form().Text2->text(), QStringLiteral("hi\n"));
        QCOMPARE(form().Combo1->currentText(), QString());
        QCOMPARE(form().Combo1->count(), 1);
        QCOMPARE(form().Combo1->itemText(0), QStringLiteral("echo hi"));
        // The line is now an item of the list, but none is selected.
        QCOMPARE(form().Combo1->currentIndex(), -1);
    }
};

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
