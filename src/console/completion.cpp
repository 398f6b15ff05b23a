/*
 * Works out what Tab makes of a line and a caret. Complete() takes candidates from one of three
 * sources: commands, files, or the folders of a cd line. Each source also hands back the length
 * already typed, and only what follows that length in a name is put in. The site kept in the
 * result lets lineWithCandidate() redo the edit from the line Tab was pressed on, not from the one
 * already lengthened.
 */
#include "console/completion.h"

#include "console/commandconsole.h"
#include "console/folderentries.h"

#include <QDir>

#include <algorithm>

namespace console {

namespace {

struct Matches
{
    QList<CompletionCandidate> candidates;
    qsizetype typedLength = 0; // the part of each name that is already typed
};

Matches commandMatches(const QString &typed, CommandIndex &commands)
{
    Matches matches;
    matches.typedLength = typed.size();
    const QStringList names = commands.namesStartingWith(typed);
    // commonBeginning() compares only the two ends of this list, so it relies on
    // namesStartingWith() giving sorted names.
    for (const QString &name : names)
        matches.candidates.append({name, false});
    return matches;
}

Matches fileMatches(const WordAtCaret &word, const QString &currentDirectory)
{
    const QStringView value(word.value);
    // For "src/ma" slash is 3, the folder part "src/" and the prefix "ma". Without a slash it is
    // -1, which makes the folder part empty and the prefix the whole value.
    const qsizetype slash = value.lastIndexOf(u'/');
    const QString folderPart = value.first(slash + 1).toString();
    const QStringView prefix = value.mid(slash + 1);
    // mid(1) drops the "~" and keeps the slash after it; filePath() returns an absolute folder
    // part unchanged.
    const QString folder = word.homeRelative ? QDir::homePath() + folderPart.mid(1)
                                             : QDir(currentDirectory).filePath(folderPart);
    Matches matches;
    matches.typedLength = prefix.size();
    matches.candidates = FolderEntriesStartingWith(folder, prefix);
    return matches;
}

// The folder named by the path up to its last "/", as the program's cd takes it.
QString folderOf(QStringView folderPart, const QString &currentDirectory)
{
    if (folderPart.startsWith(u"~/"))
        return QDir::homePath() + folderPart.mid(1).toString();
    return QDir(currentDirectory).filePath(folderPart.toString());
}

// The folders a cd path goes on to: the text after "cd " up to the caret, as it stands.
Matches cdMatches(QStringView path, const QString &currentDirectory)
{
    // Blanks do not split the path: for "My Do" the prefix is all five characters.
    const qsizetype slash = path.lastIndexOf(u'/');
    const QStringView prefix = path.mid(slash + 1);
    Matches matches;
    matches.typedLength = prefix.size();
    const QList<CompletionCandidate> entries =
        FolderEntriesStartingWith(folderOf(path.first(slash + 1), currentDirectory), prefix);
    for (const CompletionCandidate &entry : entries) {
        if (entry.folder)
            matches.candidates.append(entry);
    }
    return matches;
}

constexpr qsizetype kCdLength = 3; // "cd "

// The candidates are sorted, so the first and the last differ soonest. The
// beginning never ends inside a surrogate pair: half of one is no character.
QStringView commonBeginning(const QList<CompletionCandidate> &sorted)
{
    // "main.cpp", "main.h" and "makefile" give "ma". The list must not be empty.
    const QString &first = sorted.front().name;
    const QString &last = sorted.back().name;
    const auto differ = std::mismatch(first.begin(), first.end(), last.begin(), last.end());
    qsizetype length = differ.first - first.begin();
    if (length > 0 && first.at(length - 1).isHighSurrogate())
        --length;
    return QStringView(first).first(length);
}

// typed with text in place of typed.text[from, caret).
EditedLine replaced(const EditedLine &typed, qsizetype from, const QString &text)
{
    // With "ls ma", caret 5, from 5 and the text "in", the result is "ls main" with the caret at
    // 7.
    return {typed.text.left(from) + text + typed.text.mid(typed.caret), from + text.size()};
}

} // namespace

EditedLine Completion::lineWithCandidate(qsizetype index) const
{
    if (index < 0 || index >= m_matches.size())
        return m_site.typed;
    const CompletionCandidate &candidate = m_matches.at(index);
    const QString ending = candidate.folder ? QStringLiteral("/") : ClosingQuote(m_site.quote).toString() + u' ';
    const QStringView rest = QStringView(candidate.name).mid(m_site.typedLength);
    return replaced(m_site.typed, m_site.from,
                    (m_site.verbatim ? rest.toString() : QuoteForWord(rest, m_site.quote)) + ending);
}

Completion Complete(const EditedLine &typed, const QString &currentDirectory, CommandIndex &commands)
{
    Completion completion;
    completion.line = {typed.text, std::clamp<qsizetype>(typed.caret, 0, typed.text.size())};
    if (typed.text.trimmed().isEmpty())
        return completion;
    const qsizetype caret = completion.line.caret;
    // With the caret still inside "cd " there is no path before it to complete, so the line is
    // parsed like any other.
    const bool cdLine = ClassifyLine(completion.line.text) == LineKind::Directory && caret >= kCdLength;
    WordAtCaret word;
    if (cdLine)
        word.insertAt = caret;
    else
        word = ParseWordAtCaret(completion.line.text, caret);
    if (!word.literal)
        return completion;
    // A word such as "./bu" in command position holds a slash and so goes to fileMatches().
    Matches matches = cdLine ? cdMatches(QStringView(completion.line.text).first(caret).mid(kCdLength), currentDirectory)
                      : word.commandName && !word.value.contains(u'/') ? commandMatches(word.value, commands)
                                                                        : fileMatches(word, currentDirectory);
    if (matches.candidates.isEmpty())
        return completion;

    // The site and the matches are set before lineWithCandidate(0) below, which reads both. Moving
    // the candidates out leaves matches.typedLength usable further down.
    completion.m_site = {completion.line, word.insertAt, matches.typedLength, word.openQuote, cdLine};
    completion.m_matches = std::move(matches.candidates);
    if (completion.m_matches.size() == 1) {
        completion.outcome = Completion::Outcome::Completed;
        completion.line = completion.lineWithCandidate(0);
        return completion;
    }
    completion.outcome = Completion::Outcome::Choices;
    completion.candidates.reserve(completion.m_matches.size());
    const QStringView common = commonBeginning(completion.m_matches).mid(matches.typedLength);
    // With nothing more in common the line stays untouched; putting in an empty text would still
    // cut what lies between insertAt and the caret, such as a dangling backslash.
    if (!common.isEmpty())
        completion.line = replaced(completion.m_site.typed, word.insertAt,
                                   cdLine ? common.toString() : QuoteForWord(common, word.openQuote));
    for (const CompletionCandidate &candidate : std::as_const(completion.m_matches))
        completion.candidates << candidate.displayName();
    return completion;
}

} // namespace console
