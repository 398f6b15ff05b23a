// Whether a command's output, as the pane shows it, ends in a program's
// complaint that it was given no terminal.
#include "panetext/panetext.h"
#include "panetext/terminalcomplaint.h"

#include <QTest>

namespace {

// What vi prints with its input and output on no terminal, its screen
// drawing cut short.
QByteArray viOutput()
{
    // The sequences ESC[H and ESC[2J clear both warnings off the pane's screen before the "~"
    // lines are drawn, so the shown text ends in "Vim: Error reading input, exiting..." and "Vim:
    // Finished.". The row "vi" therefore rests on those closing lines, not on the warnings.
    return QByteArrayLiteral("Vim: Warning: Output is not to a terminal\nVim: Warning: Input is not from a terminal\n"
                             "\x1b[?1049h\x1b[22;0;0t\x1b[1;24r\x1b[H\x1b[2J")
        + QByteArray("~\n").repeated(22)
        + QByteArrayLiteral("\x1b[24;1H\x1b[?1006;1000l\x1b[?1049l\x1b[23;0;0t\x1b[>4;m"
                            "Vim: Error reading input, exiting...\nVim: Finished.\r\n\x1b[24;1H\x1b[23;2t\x1b[23;1t\r\n");
}

} // namespace

// Each row goes through PaneText first, so the check reads shown text, in which control sequences
// have already acted and are gone. A CR before a LF stays in that text.
class TestTerminalComplaint : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The output as a command printed it, read as the pane shows it.
    void complaintAtTheEnd_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("complaint");
        // One row for each complaint, as its program prints it.
        QTest::newRow("vi") << viOutput() << true;
        // The warnings need rows of their own, because in the full output above they are cleared
        // from the screen.
        QTest::newRow("vi: its warnings last") << QByteArray("Vim: Warning: Output is not to a terminal\n") << true;
        QTest::newRow("vi: input") << QByteArray("Vim: Warning: Input is not from a terminal\n") << true;
        QTest::newRow("top") << QByteArray("top: failed tty get\n") << true;
        QTest::newRow("sudo")
            << QByteArray("sudo: a terminal is required to read the password; either use the -S option to read from "
                          "standard input or configure an askpass helper\nsudo: a password is required\n")
            << true;
        // The complaint comes first and the connection error follows it, so a look at the last
        // line alone would miss it.
        QTest::newRow("ssh")
            << QByteArray("Pseudo-terminal will not be allocated because stdin is not a terminal.\r\n"
                          "ssh: connect to host localhost port 22: Connection refused\r\n")
            << true;
        QTest::newRow("ssh asking for a password")
            << QByteArray("ssh_askpass: exec(/usr/bin/ssh-askpass): No such file or directory\r\n"
                          "Permission denied, please try again.\r\n"
                          "user@host: Permission denied (publickey,password).\r\n")
            << true;
        QTest::newRow("ncurses") << QByteArray("Error opening terminal: unknown.\n") << true;
        QTest::newRow("su") << QByteArray("su: must be run from a terminal\n") << true;
        QTest::newRow("docker")
            << QByteArray("the input device is not a TTY.  If you are using mintty, try prefixing the command with "
                          "'winpty'\n")
            << true;
        // "Inappropriate ioctl for device" is the system's message for ENOTTY, so the complaint is
        // made without the word terminal.
        QTest::newRow("stty") << QByteArray("stty: 'standard input': Inappropriate ioctl for device\n") << true;
        // Opening /dev/tty fails this way when the process has no controlling terminal.
        QTest::newRow("/dev/tty") << QByteArray("sh: 1: cannot create /dev/tty: No such device or address\n") << true;
        QTest::newRow("gpg") << QByteArray("gpg: cannot open '/dev/tty': No such device or address\n") << true;

        // Where the complaint stands.
        QTest::newRow("no line break at the end") << QByteArray("top: failed tty get") << true;
        QTest::newRow("blank lines after it") << QByteArray("top: failed tty get\n\n  \r\n\t\n") << true;
        // This row and the next fix the limit: a complaint with three lines after it still counts,
        // with four it is too far up.
        QTest::newRow("three lines after it") << QByteArray("top: failed tty get\na\nb\nc\n") << true;
        QTest::newRow("four lines after it") << QByteArray("top: failed tty get\na\nb\nc\nd\n") << false;
        // Only one line follows the complaint, so the line limit would let it pass; the 20000
        // characters between it and the end rule it out.
        QTest::newRow("far before a long last line")
            << QByteArray("top: failed tty get\n") + QByteArray(20000, 'x') << false;
        // The same long line in front does no harm, since the distance is taken from the end of
        // the text.
        QTest::newRow("after a long line") << QByteArray(20000, 'x') + QByteArray("\ntop: failed tty get\n") << true;

        // Output that mentions none.
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("blank") << QByteArray("\n\n") << false;
        // The ssh askpass row holds the same "No such file or directory", so that message alone
        // must not count.
        QTest::newRow("an ordinary error") << QByteArray("ls: cannot access 'x': No such file or directory\n") << false;
        QTest::newRow("a terminal mentioned")
            << QByteArray("Run it in a terminal\nterminal emulator: xterm\n") << false;
    }
    void complaintAtTheEnd()
    {
        QFETCH(QByteArray, output);
        QFETCH(bool, complaint);
        panetext::PaneText text;
        text.setUtf8(output);
        QCOMPARE(panetext::EndsInTerminalComplaint(text.bytes()), complaint);
    }
};

QTEST_GUILESS_MAIN(TestTerminalComplaint)
#include "tst_terminalcomplaint.moc"
