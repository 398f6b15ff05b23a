#pragma once

#include <QString>
#include <QStringView>

// How /bin/sh reads the word that ends at the caret, and how text is written
// so that it continues that word.
namespace console {

enum class QuoteStyle {
    None,   // outside quotes: blanks and special characters take a backslash
    Single, // inside '...': everything is literal except the closing quote
    Double, // inside "...": $ ` " \ take a backslash
};

struct WordAtCaret
{
    qsizetype start = 0;     // where the word begins in the line
    qsizetype insertAt = 0;  // where continuing text goes: the caret, or the backslash left dangling just before it
    QString value;           // what the shell reads for the word's text up to the caret, quotes removed
    QuoteStyle openQuote = QuoteStyle::None; // the quote still open at the caret
    bool commandName = false;  // the shell reads the word as the name of a command
    bool homeRelative = false; // value starts with an unquoted "~/", which the shell reads as the home folder
    bool literal = true;       // false when the shell would expand the word ($, `) or the caret is in a comment
};

// Reads line[0, caret) as the shell does: words end at unquoted blanks and at
// the operators ; & | ( ) < >. A word is a command name at the start of the
// line, after ; & | && || ( ), after the reserved words that take a command
// (if then else elif do while until ! {) and after assignments (NAME=value).
// The word after a redirection is a file name. Without a word at the caret
// (after a blank, an operator or at the start), the word is empty and begins
// at the caret.
WordAtCaret ParseWordAtCaret(const QString &line, qsizetype caret);

// text written so that, inside quote (as left open by the typed part of the
// word), the shell reads it back as text.
QString QuoteForWord(QStringView text, QuoteStyle quote);

// What closes quote: "'", "\"" or nothing.
QStringView ClosingQuote(QuoteStyle quote);

} // namespace console
