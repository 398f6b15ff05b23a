#include "console/directoryline.h"

#include "console/commandrun.h"
#include "console/consolescreen.h"
#include "platform/drives.h"
#include "platform/error.h"
#include "runner/interpreterwords.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

namespace console {

namespace {

constexpr qsizetype kCdLength = 3;

// A character with which a line holds more than a cd of one word: it joins,
// ends or redirects commands, or starts a subshell or a command substitution.
bool holdsMoreThanACd(const QString &text)
{
    static const QString operators = QStringLiteral(";&|<>()`\n");
    return std::any_of(text.begin(), text.end(), [](QChar c) { return operators.contains(c); });
}

// True when the interpreter would read text as the one word it is (or as no
// word, when it is empty): nothing in it quotes, expands or splits.
bool readsAsItself(const QString &text)
{
    static const QString special = QStringLiteral(" \t'\"\\$*?[{~#");
    return std::none_of(text.begin(), text.end(), [](QChar c) { return special.contains(c); });
}

DirectoryRefusal refusalOf(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return DirectoryRefusal::NoPermission;
    case ENOTDIR:
        return DirectoryRefusal::NotAFolder;
    default:
        return DirectoryRefusal::Missing;
    }
}

} // namespace

DirectoryLineEnd ChangeDirectoryAsTyped(ConsoleScreen &screen, const QString &line)
{
    const QString rest = line.mid(kCdLength);
    if (!rest.isEmpty()) {
        try {
            platform::ChangeDirectory(rest);
            return {};
        } catch (const platform::Error &) {
            // Not a folder as it stands: read as the interpreter reads it.
        }
    }
    std::optional<QStringList> words;
    if (readsAsItself(rest) && !holdsMoreThanACd(rest))
        words = rest.isEmpty() ? QStringList() : QStringList{rest};
    else if (!holdsMoreThanACd(rest))
        words = runner::ReadArguments(rest);
    if (!words || words->size() > 1) {
        // As any other line, its output in the pane; the end of the command
        // enters the directory the interpreter reported (EnterReportedDirectory).
        screen.commandRun().start(line, CommandRun::FollowDirectory);
        return {.ran = true, .refused = std::nullopt};
    }
    QString target;
    if (words->isEmpty()) {
        target = platform::HomeFolder();
    } else if (words->constFirst() == QLatin1String("-")) {
        target = QFile::decodeName(qgetenv("OLDPWD"));
        if (target.isEmpty())
            return {.ran = false, .refused = DirectoryRefusal::NoPrevious};
    } else {
        target = words->constFirst();
        // As the interpreter's own cd takes an empty argument: it stays.
        if (target.isEmpty())
            return {};
    }
    try {
        platform::EnterFolder(target);
    } catch (const platform::Error &error) {
        return {.ran = false, .refused = refusalOf(error.errorNumber())};
    }
    return {};
}

void EnterReportedDirectory(QByteArray reported)
{
    if (reported.endsWith('\n'))
        reported.chop(1);
    if (reported.isEmpty())
        return;
    const QString directory = QFile::decodeName(reported);
    try {
        if (directory == platform::CurrentDirectory())
            return;
    } catch (const platform::Error &) {
        // The current directory is gone: the reported one is entered all the same.
    }
    try {
        platform::EnterFolder(directory);
    } catch (const platform::Error &) {
        // Gone since: the directory stays as it is.
    }
}

} // namespace console
