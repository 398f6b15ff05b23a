/*
 * Gives each distinct style an index: the vector leads from index to style, the hash map from
 * style to index, and both are filled together.
 */
#include "panetext/styletable.h"

namespace panetext {

void StyleTable::clear()
{
    m_styles.assign(1, TextStyle());
    m_indexes.clear();
    m_indexes.emplace(TextStyle(), kPlain);
}

quint32 StyleTable::indexOf(const TextStyle &style)
{
    const auto found = m_indexes.find(style);
    if (found != m_indexes.end())
        return found->second;
    // A full table still finds the styles it knows.
    if (m_styles.size() >= kMaxStyles)
        return kPlain;
    const auto index = quint32(m_styles.size());
    m_styles.push_back(style);
    m_indexes.emplace(style, index);
    return index;
}

} // namespace panetext
