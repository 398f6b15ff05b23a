#pragma once

#include "panetext/byteset.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace panetext {

// One character of a query and what it matches: the text characters with
// the same key (see findkey.h).
struct QueryPosition
{
    char32_t key = 0;
    QByteArray literal; // the only matching character as UTF-8; empty when several match
    QByteArray firstBytes; // distinct first bytes of all matching characters
    int minBytes = 0;
    int maxBytes = 0;
};

// The byte a search scans for: byteOffset into the literal of one position,
// or 0 for the first bytes of a position that matches several characters.
struct QueryAnchor
{
    qsizetype position = 0;
    int byteOffset = 0;
    ByteSet bytes;
    qsizetype minPrefix = 0; // bytes the positions before it take in a match, at least
    qsizetype maxPrefix = 0; // and at most
};

// A query compiled for searching. An empty query, and one that holds a line
// break, match nothing.
struct FindQuery
{
    FindQuery(const QString &query, Qt::CaseSensitivity sensitivity);

    Qt::CaseSensitivity sensitivity;
    bool matchesNothing = true;
    std::vector<QueryPosition> positions;
    QByteArray literal; // the whole match as UTF-8 when every position is a literal
    QueryAnchor anchor;
};

} // namespace panetext
