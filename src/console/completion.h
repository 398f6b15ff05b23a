#pragma once

#include "console/commandindex.h"
#include "console/completioncandidate.h"
#include "console/shellword.h"

#include <QList>
#include <QString>
#include <QStringList>

// Tab completion in the command box, whose line runs through /bin/sh -c.
namespace console {

// A line of the command box and the caret in it (a UTF-16 index into text).
struct EditedLine
{
    QString text;
    qsizetype caret = 0;

    friend bool operator==(const EditedLine &, const EditedLine &) = default;
};

// What Tab does to the line. A plain value: making it runs nothing and reads
// only folder listings.
class Completion
{
public:
    enum class Outcome {
        NothingToComplete, // line is as it was; Tab moves the focus instead
        Completed,         // the one candidate went into the line whole
        Choices,           // several: their common beginning went into the line, candidates lists them
    };

    Outcome outcome = Outcome::NothingToComplete;
    EditedLine line;        // the line after Tab
    QStringList candidates; // with Choices: display names, sorted, folders ending in "/"

    // The line Tab was pressed on with candidates[index] put in whole, as a
    // lone candidate is. Equal to choosing it on `line`.
    EditedLine lineWithCandidate(qsizetype index) const;

private:
    friend Completion Complete(const EditedLine &typed, const QString &currentDirectory, CommandIndex &commands);

    struct Site
    {
        EditedLine typed;          // the line Tab was pressed on
        qsizetype from = 0;        // start of the replaced text: the caret, or a dangling backslash before it
        qsizetype typedLength = 0; // how much of each candidate's name the word already holds
        QuoteStyle quote = QuoteStyle::None;
        bool verbatim = false; // the program reads the line itself: nothing is quoted
    };

    Site m_site;
    QList<CompletionCandidate> m_matches;
};

// Completes the word before the caret of typed, which the shell would run in
// currentDirectory.
//
// A word in command position without a "/" is completed from commands; any
// other word is a file name: relative to currentDirectory, or to the home
// folder after a leading "~/" (which stays in the line). What is put in
// continues the word's quoting: backslashes outside quotes, inside an open
// quote the quote's own rules. A lone candidate gets "/" when it is a folder
// (an open quote stays open, so the name can go on) and otherwise the quote
// closed and a blank. Nothing is completed on a blank line, in a comment, or
// in a word the shell would expand ($ or `), whose value Tab cannot know.
//
// A "cd " line is read by the program, not the shell: what follows "cd " up
// to the caret is the path as it stands, and only folders complete it, each
// put in as it is named, with "/".
Completion Complete(const EditedLine &typed, const QString &currentDirectory, CommandIndex &commands);

} // namespace console
