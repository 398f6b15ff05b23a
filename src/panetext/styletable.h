#pragma once

#include "panetext/textstyle.h"

#include <unordered_map>
#include <vector>

namespace panetext {

// Every distinct style of a text, each stored once and named by its index;
// index 0 is the plain style. After a million distinct styles (only a text
// that gives nearly every character its own 24-bit colour gets there), new
// ones are drawn plain.
class StyleTable
{
public:
    static constexpr quint32 kPlain = 0;

    StyleTable() { clear(); }

    quint32 indexOf(const TextStyle &style);
    const TextStyle &style(quint32 index) const { return m_styles[index]; }
    qsizetype size() const { return qsizetype(m_styles.size()); }
    void clear();

private:
    static constexpr size_t kMaxStyles = size_t(1) << 20;
    std::vector<TextStyle> m_styles;
    std::unordered_map<TextStyle, quint32, TextStyleHash> m_indexes;
};

} // namespace panetext
