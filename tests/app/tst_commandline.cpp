/*
 * Runs the built executable once for each row of a table and checks standard output, standard
 * error and the exit code. answers_data() fills the rows and Qt Test then calls answers() for
 * each, which fetches the columns by name, so names and types must agree in both. A request for
 * help or the version must end with 0 and write to standard output; the other rows must end with 1
 * and write to standard error.
 */
#include "version/project.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

// The installed program's command line, run as a user runs it: with no
// display at all, so that an answer that opened one fails.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("output"); // a pattern for standard output
        QTest::addColumn<QString>("errors"); // a pattern for standard error

        // The patterns are matched without the multiline option, so ^ and $ refer to the whole
        // stream and a message on the wrong stream fails the row.
        const QString nothing = QStringLiteral("^$");
        const QString help = QStringLiteral("^Usage: quorvel \\[options\\]\\n.*"
                                            "-h, --help +Show this help and exit\\.\\n.*"
                                            "-v, --version +Show the version and exit\\.\\n$");
        // Escaped because a version has dots: unescaped, 1.2 would also match 1x2.
        const QString version = QStringLiteral("^quorvel ") + QRegularExpression::escape(QStringLiteral(QUORVEL_VERSION))
            + QStringLiteral("\\n$");
        const QString tryHelp = QStringLiteral("\\nTry 'quorvel --help' for more information\\.\\n$");
        QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << help << nothing;
        QTest::newRow("-h") << QStringList{QStringLiteral("-h")} << 0 << help << nothing;
        QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0 << version << nothing;
        QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << 0 << version << nothing;
        // Shares its first letters with --version, so it also shows that a long option is not
        // accepted by its beginning.
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose")} << 1 << nothing
                                        << QStringLiteral("^quorvel: Unknown option 'verbose'\\.") + tryHelp;
        // QGuiApplication takes -platform out of the arguments it is given; the row expects the
        // program to refuse it instead.
        QTest::newRow("Qt's own option") << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen")} << 1
                                         << nothing << QStringLiteral("^quorvel: Unknown option 'platform'\\.") + tryHelp;
        QTest::newRow("Qt's full help") << QStringList{QStringLiteral("--help-all")} << 1 << nothing
                                        << QStringLiteral("^quorvel: Unknown option 'help-all'\\.") + tryHelp;
        QTest::newRow("an argument") << QStringList{QStringLiteral("notes.txt")} << 1 << nothing
                                     << QStringLiteral("^quorvel: Unexpected argument 'notes.txt'\\.") + tryHelp;
    }
    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, output);
        QFETCH(QString, errors);

        // An inherited QT_QPA_PLATFORM such as offscreen would let a window open without a display
        // and hide the failure.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString &name : {QStringLiteral("DISPLAY"), QStringLiteral("WAYLAND_DISPLAY"),
                                    QStringLiteral("QT_QPA_PLATFORM")})
            environment.remove(name);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(QUORVEL_EXECUTABLE), arguments);
        // False after 30 seconds or when the program could not be started. The exit code means
        // something only after a normal exit, hence the next check.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        const QString printed = QString::fromUtf8(program.readAllStandardOutput());
        const QString said = QString::fromUtf8(program.readAllStandardError());
        // The texts are compared before the exit code, so that a failing row shows what was
        // printed. The dot has to match newlines for the help pattern to span its lines.
        QVERIFY2(QRegularExpression(output, QRegularExpression::DotMatchesEverythingOption).match(printed).hasMatch(),
                 qPrintable(printed));
        QVERIFY2(QRegularExpression(errors, QRegularExpression::DotMatchesEverythingOption).match(said).hasMatch(),
                 qPrintable(said));
        QCOMPARE(program.exitCode(), exitCode);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
