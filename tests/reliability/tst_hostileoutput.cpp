// Hostile output through Enter on a real Form1 and a real /bin/sh: 1 MB of
// random bytes (escape sequences among them), a single 10 MB line, NUL bytes,
// CR-only line ends and edits of a long line. Each shows in Text2 as the pane's text model reads
// it, paints, can be saved (through the save item fsav and its dialog) and
// copied (Ctrl+A, Ctrl+C), without a crash.
#include "formfixture.h"
#include "modaldriver.h"
#include "processcensus.h"
#include "testfiles.h"

#include "pane/outputpane.h"
#include "panetext/panetext.h"
#include "codec/codepage.h"
#include "windows/form1.h"
#include "windows/frmmenu.h"

#include <QAction>
#include <QClipboard>
#include <QScrollBar>
#include <QDir>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>

class TestHostileOutput : public QObject
{
    Q_OBJECT

    std::optional<FormFixture> m_fixture;

    // Runs line and checks that the pane holds expected (valid UTF-8), that it
    // paints, saves and copies whole.
    void showsSavesAndCopies(const QString &line, const QByteArray &expected)
    {
        FormFixture &fixture = *m_fixture;
        fixture.enter(line);
        pane::OutputPane *pane = fixture.form().Text2;
        QCOMPARE(pane->utf8().size(), expected.size());
        QVERIFY(pane->utf8() == expected);

        const QPixmap frame = pane->grab();
        QVERIFY(!frame.isNull());
        pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
        pane->horizontalScrollBar()->setValue(pane->horizontalScrollBar()->maximum());
        QVERIFY(!pane->grab().isNull());

        const QString saved = QDir(fixture.workFolder()).filePath(QStringLiteral("saved.txt"));
        WhenModalOpens([&](QWidget *modal) { EnterInFileDialog(modal, saved); });
        windows::frmMenu::Get(fixture.form()).fsav->trigger();
        QFile back(saved);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QVERIFY(back.readAll() == expected);

        QGuiApplication::clipboard()->clear();
        pane->setFocus();
        QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        QCOMPARE(copied.size(), QString::fromUtf8(expected).size());
        QVERIFY(copied == QString::fromUtf8(expected));

        QCOMPARE(testfiles::entriesOf(fixture.temporaryFolder()), QStringList());
    }

    // A file of the work folder holding bytes, for `cat`.
    QString fileHolding(const QByteArray &bytes)
    {
        const QString path = QDir(m_fixture->workFolder()).filePath(QStringLiteral("input.bin"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.emplace(FormFixture::Options{.privateTemporaryFolder = true});
        QVERIFY(m_fixture->isReady());
    }
    void cleanup() { m_fixture.reset(); }

    void oneMegabyteOfRandomBytes()
    {
        QByteArray bytes(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(20240611);
        for (char &c : bytes)
            c = char(generator.bounded(256));
        const QString path = fileHolding(bytes);
        panetext::PaneText shown;
        shown.setUtf8(codec::toValidUtf8(bytes));
        showsSavesAndCopies(QStringLiteral("cat ") + path, shown.bytes());
    }

    void oneLineOfTenMegabytes()
    {
        showsSavesAndCopies(QStringLiteral("head -c 10485760 /dev/zero | tr '\\000' x"), QByteArray(10485760, 'x'));
    }

    void nulBytes()
    {
        showsSavesAndCopies(QStringLiteral("printf 'a\\000b\\000\\000c\\n\\000'"), QByteArray("a\0b\0\0c\n\0", 8));
    }

    // Edits of a long current line that once cost time in proportion to the
    // whole line or to its colour runs: each shows what a terminal shows.
    void rewritesOfALongLine_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("shown");

        QTest::newRow("erase to the cursor, again and again")
            << QByteArray(1000000, 'x') + "\b\b" + QByteArray("\x1b[1K").repeated(10000) + '\n'
            << QByteArray(999999, ' ') + "x\n";
        QByteArray frames;
        for (int frame = 0; frame < 2000; ++frame) {
            frames += '\r';
            for (int cell = 0; cell < 1000; ++cell)
                frames += "\x1b[38;5;" + QByteArray::number((cell + frame) % 256) + "m#";
        }
        QTest::newRow("a gradient bar redrawn") << frames + "\x1b[0m\n" << QByteArray(1000, '#') + '\n';
        QTest::newRow("tabs over the end of a long line")
            << QByteArray(1000000, 'x') + '\t' + QByteArray("\b\t").repeated(10000)
            << QByteArray(1000000, 'x') + '\t';
    }
    void rewritesOfALongLine()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, shown);
        showsSavesAndCopies(QStringLiteral("cat ") + fileHolding(output), shown);
    }

    // Each line overwrites the one before, as in a terminal.
    void carriageReturnsOnly()
    {
        QByteArray output;
        for (int i = 0; i < 20000; ++i)
            output += "line " + QByteArray::number(i) + '\r';
        const QString path = fileHolding(output);
        showsSavesAndCopies(QStringLiteral("cat ") + path, "line 19999");
    }
};

QTEST_MAIN(TestHostileOutput)
#include "tst_hostileoutput.moc"
