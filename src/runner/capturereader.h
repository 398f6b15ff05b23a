#pragma once

#include "codec/codepage.h"
#include "runner/pagebytes.h"

#include <QByteArray>
#include <QByteArrayView>

#include <deque>

namespace platform {
class TemporaryOutputFile;
}

namespace runner {

// Reads the capture file through the runner's descriptor from where it
// stopped, turns what it reads into valid UTF-8 of whole characters, and
// keeps it within the budget. Past the budget it keeps nothing: what it then
// reads is only passed over. Bytes can also be read ahead, as they are, so
// the file's blocks can be freed while what was kept still waits for the
// window: they are decoded, in order, before anything more of the file.
class CaptureReader
{
public:
    CaptureReader(platform::TemporaryOutputFile &file, qsizetype budget);

    enum class Result { Read, AtEnd, Failed };
    // Decodes once, at most a megabyte: the oldest bytes read ahead, else
    // bytes read from the file now, never past the file offset limit (none
    // when negative). What it keeps is then in kept().
    Result readOnce(qint64 limit = -1);
    // Reads once from the file, at most a megabyte, never past limit, and
    // holds the bytes undecoded for the readOnce()s to come. Once the bytes
    // read ahead fill what is left of the budget (each byte read becomes at
    // least one byte kept, each line feed a line), what follows cannot be
    // kept, and is only passed over.
    Result readAhead(qint64 limit = -1);
    // Bytes read ahead and not decoded yet.
    qsizetype aheadBytes() const { return m_aheadBytes; }
    // The file's bytes up to limit (none when negative) not read yet.
    qint64 unreadInFile(qint64 limit = -1) const;
    // Takes every buffer the reader holds, read ahead or not, so they can be
    // freed elsewhere; nothing is decoded after this.
    std::deque<PageBytes> takeBuffers();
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

    // Frees the disk blocks of what has been read from the file, each time a
    // megabyte more has been read; the file system is looked at first.
    void freeRead();
    // Notes whether the file system is full now.
    void lookAtFileSystem();

    platform::TemporaryOutputFile &file() { return m_file; }
    // The file offset up to which the output has been decoded.
    qint64 position() const { return m_position; }
    bool overBudget() const { return m_overBudget; }
    bool failed() const { return m_failed; }
    // True when the file system was seen full while the command ran.
    bool sawFileSystemFull() const { return m_sawFull; }

private:
    qsizetype wanted(qint64 limit, qsizetype most) const;
    bool aheadStillFits() const;
    void decodeRead(QByteArrayView raw, qint64 start);
    void keep(const codec::Utf8Stream &before, QByteArrayView raw, qint64 rawStart);

    platform::TemporaryOutputFile &m_file;
    codec::Utf8Stream m_stream;
    PageBytes m_buffer;
    std::deque<PageBytes> m_ahead;
    qsizetype m_aheadBytes = 0;
    qsizetype m_aheadCost = 0; // their bytes and four for each line feed
    PageBytes m_spare;    // for the next read ahead
    PageBytes m_passOver; // for what is read past the budget
    qint64 m_position = 0;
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
