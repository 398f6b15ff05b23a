#include "panetext/foldpreimage.h"

#include <QChar>

#include <algorithm>
#include <utility>
#include <vector>

namespace panetext {

namespace {

using FoldPair = std::pair<char32_t, char32_t>; // folded, original

// The code points that fold to another one, sorted by what they fold to;
// about 1,400 of them, found once by asking Qt for every code point.
const std::vector<FoldPair> &foldedAway()
{
    static const std::vector<FoldPair> pairs = [] {
        std::vector<FoldPair> found;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c < 0xE000)
                continue;
            const char32_t folded = QChar::toCaseFolded(c);
            if (folded != c)
                found.emplace_back(folded, c);
        }
        std::sort(found.begin(), found.end());
        return found;
    }();
    return pairs;
}

} // namespace

QList<char32_t> codePointsFoldingTo(char32_t folded)
{
    QList<char32_t> result;
    if (QChar::toCaseFolded(folded) == folded)
        result.append(folded);
    const auto &pairs = foldedAway();
    auto it = std::lower_bound(pairs.begin(), pairs.end(), FoldPair{folded, 0});
    for (; it != pairs.end() && it->first == folded; ++it)
        result.append(it->second);
    return result;
}

} // namespace panetext
