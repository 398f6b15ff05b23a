/*
 * Finds where a word deletion begins by two backward scans.
 */
#include "console/wordrubout.h"

#include <algorithm>

namespace console {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

qsizetype WordRubOutStart(QStringView text, qsizetype caret)
{
    qsizetype from = std::clamp<qsizetype>(caret, 0, text.size());
    // In "ls ab " with caret 6, this stops at 5 and the next loop at 3.
    while (from > 0 && isBlank(text[from - 1]))
        --from;
    while (from > 0 && !isBlank(text[from - 1]))
        --from;
    return from;
}

} // namespace console
