#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

// The start offset of every line of a UTF-8 text, built in one pass. Offsets
// are kept in 32 bits while the text allows it, so 15 million short lines
// cost 60 MB rather than 120 MB.
class LineTable
{
public:
    struct Scan
    {
        qsizetype lineCount = 1;
        // Widest line in columns (tabs, wide and zero-width characters counted).
        qsizetype widestColumns = 0;
        bool allAscii = true;
    };

    // Rebuilds the table for bytes and returns what the pass learnt.
    Scan build(const QByteArray &bytes);
    void clear();

    qsizetype lineCount() const { return m_count; }
    qsizetype lineStart(qsizetype line) const
    {
        return m_narrow ? qsizetype(m_narrow[line]) : qsizetype(m_wide[line]);
    }
    // The line holding byte offset; an offset at a line's start belongs to it.
    qsizetype lineAt(qsizetype offset) const;

private:
    qsizetype m_count = 0;
    std::unique_ptr<quint32[]> m_narrow;
    std::unique_ptr<qint64[]> m_wide;
};
