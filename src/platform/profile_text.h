#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <QList>

#include <optional>

// The INI text behind the profile-string functions, worked on as bytes so
// that every byte a write does not touch stays exactly as it was.
namespace platform::profile {

// The sections and keys of a file, found in one pass over it, so that each
// look-up walks the key names of one section instead of the whole text.
class Index
{
public:
    explicit Index(QByteArray file = {});

    // The value of key in section: the trimmed text after the first "=" of
    // the key's line, or nothing when the section or the key is missing. The
    // first matching section and, in it, the first matching key win; a
    // leading byte-order mark is skipped. The view lasts as long as the index.
    std::optional<QByteArrayView> value(QByteArrayView section, QByteArrayView key) const;

private:
    struct Key
    {
        QByteArrayView name;
        QByteArrayView value;
    };
    struct Section
    {
        QByteArrayView name;
        qsizetype firstKey = 0;
        qsizetype keyCount = 0;
    };

    QByteArray m_file; // the views below point into it
    QList<Section> m_sections;
    QList<Key> m_keys;
};

// The file with key in section set to value: the key's line changed after its
// "=", or a line appended to the section, or the section appended to the file.
// New lines end like the file's first line (LF when it has none).
QByteArray withValue(const QByteArray &file, QByteArrayView section, QByteArrayView key, QByteArrayView value);

// text with every CR and LF replaced by a blank.
QByteArray onOneLine(QByteArrayView text);

// The length of text cut to at most limit bytes without splitting a UTF-8
// sequence.
qsizetype cutAtCharacter(QByteArrayView text, qsizetype limit);

} // namespace platform::profile
