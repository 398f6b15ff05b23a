#include "app/commandline.h"

#include "version/project.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <vector>

namespace app {

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

int refuse(const QString &message)
{
    print(stderr, QStringLiteral("quorvel: %1\nTry 'quorvel --help' for more information.\n").arg(message));
    return 1;
}

} // namespace

std::optional<int> AnswerCommandLine(int argc, char *argv[])
{
    // A plain start costs nothing here: the window is what it waits for.
    if (argc < 2)
        return std::nullopt;

    // A core application, so that the parser knows the program's name and
    // arguments; a display is never opened for it. Its first argument is the
    // program's name, not the path it was started by, so that the help's
    // usage line names it as the messages do.
    std::vector<char *> arguments(argv, argv + argc + 1);
    char name[] = "quorvel";
    arguments[0] = name;
    int count = argc;
    const QCoreApplication application(count, arguments.data());
    QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A one-line command prompt in a small window: each line runs through the command\n"
                       "interpreter and the pane shows what it printed. See quorvel(1)."));
    // Qt's own options (--help-all, -platform, ...) are not the program's.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    parser.addOption(help);
    parser.addOption(version);

    if (!parser.parse(QCoreApplication::arguments()))
        return refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return refuse(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(help)) {
        print(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("quorvel %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    return std::nullopt;
}

} // namespace app
