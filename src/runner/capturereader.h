#pragma once

#include "codec/codepage.h"
#include "runner/pagebytes.h"

#include <QByteArray>
#include <QByteArrayView>

namespace platform {
class TemporaryOutputFile;
}

namespace runner {

// Reads the capture file through the runner's descriptor from where it
// stopped, turns what it reads into valid UTF-8 of whole characters, and
// keeps it within the budget. Past the budget it keeps nothing: what it then
// reads is only passed over.
class CaptureReader
{
public:
    CaptureReader(platform::TemporaryOutputFile &file, qsizetype budget);

    enum class Result { Read, AtEnd, Failed };
    // Reads once, at most a megabyte, never past the file offset limit (none
    // when negative). What it keeps is then in kept().
    Result readOnce(qint64 limit = -1);
    // The same, for a caller that collects the whole output: what it keeps
    // is appended to whole, read straight into it where it needs no change.
    Result readOnceInto(QByteArray &whole, qint64 limit);
    // The end of the output: a sequence that the end cuts becomes U+FFFD,
    // within the budget, and is then in kept().
    void finish();

    // What the last readOnce() or finish() kept, valid only until the next.
    QByteArrayView kept() const { return m_keptView; }
    // True when what was kept is the bytes read, unchanged: they can then be
    // taken without a copy.
    bool keptIsRead() const { return m_keptIsRead; }
    // The buffer that holds the bytes read, sized to what was kept; next is
    // the buffer for the reads to come.
    PageBytes exchangeReadBuffer(PageBytes next);
    // The file offset up to which the output has been kept.
    qint64 keptEnd() const { return m_keptEnd; }

    // Frees the disk blocks of what has been read, each time a megabyte more
    // has been read; the file system is looked at first.
    void freeRead();
    // Notes whether the file system is full now.
    void lookAtFileSystem();

    platform::TemporaryOutputFile &file() { return m_file; }
    qint64 position() const;
    bool overBudget() const { return m_overBudget; }
    bool failed() const { return m_failed; }
    // True when the file system was seen full while the command ran.
    bool sawFileSystemFull() const { return m_sawFull; }

private:
    qsizetype wanted(qint64 limit, qsizetype most) const;
    void decodeRead(QByteArrayView raw, qint64 start);
    void keep(const codec::Utf8Stream &before, QByteArrayView raw, qint64 rawStart);

    platform::TemporaryOutputFile &m_file;
    codec::Utf8Stream m_stream;
    PageBytes m_buffer;
    QByteArray m_kept; // what decoding gave, when it changed the bytes
    QByteArrayView m_keptView;
    bool m_keptIsRead = false;
    qint64 m_keptEnd = 0;
    qsizetype m_budget;
    qsizetype m_used = 0;
    bool m_overBudget = false;
    bool m_failed = false;
    bool m_sawFull = false;
};

} // namespace runner
