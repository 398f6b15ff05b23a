#pragma once

#include "panetext/textstyle.h"

#include <QByteArrayView>

#include <array>
#include <cstring>

namespace panetext {

// The styles that recent SGR sequences made of the style before them, so
// output that colours every line alike (a colour, a reset, again and again)
// parses each sequence once. Keyed by the index of the style before and the
// parameter bytes as written, up to eight of them; it belongs to one style
// table.
class SgrCache
{
public:
    struct Result
    {
        TextStyle style;
        quint32 index;
    };

    static bool fits(QByteArrayView parameters) { return parameters.size() <= 8; }

    const Result *find(quint32 before, QByteArrayView parameters)
    {
        const quint64 key = keyOf(parameters);
        // The last sequence read after each of a few styles, looked at
        // first: output that colours its lines alike alternates between
        // two or three of them.
        Entry &recent = m_recent[before % m_recent.size()];
        if (recent.used && recent.before == before && recent.key == key)
            return &recent.result;
        const size_t slot = slotOf(before, key);
        for (const Entry *e : {&m_entries[slot], &m_entries[slot ^ 1]}) {
            if (e->used && e->before == before && e->key == key) {
                recent = *e;
                return &recent.result;
            }
        }
        return nullptr;
    }
    void insert(quint32 before, QByteArrayView parameters, const Result &result)
    {
        const quint64 key = keyOf(parameters);
        const size_t slot = slotOf(before, key);
        // The pair's older entry gives way.
        Entry &first = m_entries[slot];
        Entry &second = m_entries[slot ^ 1];
        Entry &target = !first.used ? first : !second.used ? second : first.age < second.age ? first : second;
        target = {key, before, true, ++m_age, result};
        m_recent[before % m_recent.size()] = target;
    }

private:
    // The bytes with their count above them, so "1" and "01" differ.
    static quint64 keyOf(QByteArrayView parameters)
    {
        quint64 key = quint64(parameters.size());
        for (const char c : parameters)
            key = key << 8 | static_cast<unsigned char>(c);
        return key;
    }
    static size_t slotOf(quint32 before, quint64 key)
    {
        return size_t(((key + quint64(before) * 0x632BE59BD9B4E019ULL) * 0x9E3779B97F4A7C15ULL) >> 60);
    }

    struct Entry
    {
        quint64 key = 0;
        quint32 before = 0;
        bool used = false;
        quint32 age = 0;
        Result result{};
    };
    std::array<Entry, 16> m_entries{};
    std::array<Entry, 4> m_recent{};
    quint32 m_age = 0;
};

} // namespace panetext
