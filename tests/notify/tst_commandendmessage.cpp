// The message that tells a long command's end, and which ends are told.
#include "notify/commandendmessage.h"
#include "notify/desktopnotification.h"
#include "notify/longcommand.h"
#include "screen/commandoutput.h"
#include "version/project.h"

#include <QStringList>
#include <QTest>
#include <QVariantMap>

namespace {

// These three builders fill one field of an OutputEnd by name and leave the others at their
// defaults, so a row's expected words can come from that field alone.
screen::OutputEnd exited(int status)
{
    return {.exitStatus = status};
}

screen::OutputEnd killedBy(int signal)
{
    return {.signal = signal};
}

screen::OutputEnd escaped()
{
    return {.endedEarly = true};
}

} // namespace

class TestCommandEndMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void message_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<screen::OutputEnd>("end");
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("message");
        // 72'000 ms are 72 seconds: one whole minute and 12 left over, hence 1 分 12 秒 here and in
        // the next three rows.
        QTest::newRow("a status") << "make -j8" << exited(2) << qint64(72'000)
                                  << QStringLiteral("make -j8: 終了コード 2 (1 分 12 秒)");
        QTest::newRow("status 0") << "make -j8" << exited(0) << qint64(72'000)
                                  << QStringLiteral("make -j8: 終了しました (1 分 12 秒)");
        QTest::newRow("a signal") << "make -j8" << killedBy(9) << qint64(72'000)
                                  << QStringLiteral("make -j8: シグナル 9 で終了 (1 分 12 秒)");
        QTest::newRow("Esc") << "make -j8" << escaped() << qint64(72'000)
                             << QStringLiteral("make -j8: 中断しました (1 分 12 秒)");
        // Filled by position: endedEarly true, exitStatus 1, signal 0. The early end wins over the
        // status, and 10'001 ms drop their last millisecond to give 10 秒.
        QTest::newRow("Esc after a status") << "sleep 100" << screen::OutputEnd{true, 1, 0} << qint64(10'001)
                                            << QStringLiteral("sleep 100: 中断しました (10 秒)");
        // The milliseconds are cut off, not rounded: 59'999 stays at 59 秒 and does not become a
        // minute.
        QTest::newRow("seconds alone") << "wget x" << exited(0) << qint64(59'999)
                                       << QStringLiteral("wget x: 終了しました (59 秒)");
        QTest::newRow("whole minutes") << "wget x" << exited(0) << qint64(120'000)
                                       << QStringLiteral("wget x: 終了しました (2 分 0 秒)");
        QTest::newRow("hours") << "wget x" << exited(0) << qint64((2 * 3600 + 5) * 1000)
                               << QStringLiteral("wget x: 終了しました (2 時間 0 分 5 秒)");
        QTest::newRow("blanks around the line") << "  make  " << exited(1) << qint64(11'000)
                                                << QStringLiteral("make: 終了コード 1 (11 秒)");
        // Built from the constant, so the rows follow it if it changes. A line of exactly that
        // many characters is shown whole.
        const QString sixty = QString(notify::kShownLineLength, QLatin1Char('x'));
        QTest::newRow("a line just short enough") << sixty << exited(1) << qint64(11'000)
                                                  << sixty + QStringLiteral(": 終了コード 1 (11 秒)");
        // Two characters over the limit: both go and one … takes their place, so the shown line is
        // one longer than the limit.
        QTest::newRow("a long line") << sixty + QStringLiteral("yz") << exited(1) << qint64(11'000)
                                     << sixty + QStringLiteral("…: 終了コード 1 (11 秒)");
        // The cut does not split a character outside the BMP.
        const QString emoji = QStringLiteral("\U0001F600");
        // One short of the limit, so the emoji's two UTF-16 units straddle the cut. The whole pair
        // goes, and the shown line keeps limit minus one characters before the ….
        const QString before = QString(notify::kShownLineLength - 1, QLatin1Char('x'));
        QTest::newRow("a long line, a pair at the cut") << before + emoji + QStringLiteral("z") << exited(1)
                                                        << qint64(11'000)
                                                        << before + QStringLiteral("…: 終了コード 1 (11 秒)");
    }
    void message()
    {
        QFETCH(QString, line);
        QFETCH(screen::OutputEnd, end);
        QFETCH(qint64, milliseconds);
        QFETCH(QString, message);
        QCOMPARE(notify::CommandEndMessage(line, end, milliseconds), message);
    }

    // Only a command that ran longer than the threshold is told, once.
    void longCommandsAreTold_data()
    {
        QTest::addColumn<qint64>("took");
        QTest::addColumn<bool>("told");
        QTest::newRow("a moment") << qint64(20) << false;
        QTest::newRow("just under") << qint64(notify::kLongCommandMilliseconds - 1) << false;
        QTest::newRow("exactly the threshold") << notify::kLongCommandMilliseconds << false;
        QTest::newRow("just over") << qint64(notify::kLongCommandMilliseconds + 1) << true;
        QTest::newRow("an hour") << qint64(3'600'000) << true;
    }
    void longCommandsAreTold()
    {
        QFETCH(qint64, took);
        QFETCH(bool, told);
        qint64 now = 5'000'000;
        // The clock is a lambda that reads now by reference, so moving now ahead passes time
        // without waiting. now is declared first and therefore outlives the command.
        notify::LongCommand command([&now] { return now; });
        command.started(QStringLiteral("make"));
        now += took;
        const std::optional<QString> message = command.ended(exited(2));
        QCOMPARE(message.has_value(), told);
        if (told)
            QCOMPARE(*message, notify::CommandEndMessage(QStringLiteral("make"), exited(2), took));
        // A second end without a new start tells nothing.
        now += 3'600'000;
        // The added hour is far over the threshold, so a start still remembered would bring a
        // message here.
        QVERIFY(!command.ended(exited(2)));
    }

    void nothingToldWithoutAStart()
    {
        qint64 now = 0;
        notify::LongCommand command([&now] { return now; });
        now = 3'600'000;
        // The clock stands an hour past zero, so a start time that merely defaulted to zero would
        // look like a long command.
        QVERIFY(!command.ended({}));
    }

    void eachStartCounts()
    {
        qint64 now = 0;
        notify::LongCommand command([&now] { return now; });
        command.started(QStringLiteral("first"));
        now = 60'000;
        // A start replaces the one before it: 65'000 - 60'000 is 5 seconds and tells nothing,
        // while counting from the first start would give 65.
        command.started(QStringLiteral("second"));
        now = 65'000;
        QVERIFY(!command.ended({}));
        command.started(QStringLiteral("third"));
        now = 80'000;
        // 80'000 - 65'000 is 15 seconds. An empty optional would not equal the text, so this also
        // checks that a message came.
        QCOMPARE(command.ended({}), QStringLiteral("third: 終了しました (15 秒)"));
    }

    void theSteadyClockRuns()
    {
        const qint64 first = notify::SteadyMilliseconds();
        QTest::qWait(20);
        QVERIFY(notify::SteadyMilliseconds() > first);
    }

    // Notify's arguments: the program's name, icon and desktop entry, the
    // message as a plain summary, no body, no actions, the server's timeout.
    void notifyArguments()
    {
        const QVariantList arguments = notify::NotifyArguments(QStringLiteral("a <b> & c"));
        QCOMPARE(arguments.size(), 8);
        QCOMPARE(arguments.at(0).toString(), QStringLiteral("Quorvel"));
        // Qt D-Bus marshals a variant by its type, so the types are checked beside the values: an
        // int here would go out as i where Notify takes u.
        QCOMPARE(arguments.at(1).metaType(), QMetaType::fromType<uint>());
        QCOMPARE(arguments.at(1).toUInt(), 0u);
        QCOMPARE(arguments.at(2).toString(), QStringLiteral(QUORVEL_APP_ID));
        QCOMPARE(arguments.at(3).toString(), QStringLiteral("a <b> & c"));
        QCOMPARE(arguments.at(4).toString(), QString());
        QCOMPARE(arguments.at(5).metaType(), QMetaType::fromType<QStringList>());
        QVERIFY(arguments.at(5).toStringList().isEmpty());
        QCOMPARE(arguments.at(6).metaType(), QMetaType::fromType<QVariantMap>());
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(arguments.at(6).toMap(), (QVariantMap{{QStringLiteral("desktop-entry"), QStringLiteral(QUORVEL_APP_ID)}}));
        QCOMPARE(arguments.at(7).metaType(), QMetaType::fromType<int>());
        QCOMPARE(arguments.at(7).toInt(), -1);
    }
};

QTEST_GUILESS_MAIN(TestCommandEndMessage)
#include "tst_commandendmessage.moc"
