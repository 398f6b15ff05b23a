#include "panetext/byterarity.h"

#include <array>
#include <string_view>

namespace panetext {

namespace {

// ASCII bytes from the most common in logs, listings and source text on.
constexpr std::string_view kAsciiByCommonness =
    " etaoinsrlcdhump\n0123456789f.g/y-b_w:v=kE,STAR\"ICONDLP()xFMB'UGH[]W>Vj<;qz*#KY@JXQZ%+$&!?{}|\\~^`\t\r";

// Zipf-like: the n-th most common byte weighs about 1/n.
constexpr std::array<int, 256> weights()
{
    std::array<int, 256> weight{};
    for (int byte = 0; byte < 256; ++byte)
        weight[byte] = 4; // other controls
    for (std::size_t rank = 0; rank < kAsciiByCommonness.size(); ++rank) {
        weight[uchar(kAsciiByCommonness[rank])] = int(10'000 / (rank + 1));
    }
    for (int byte = 0x80; byte < 0xC0; ++byte)
        weight[byte] = 150; // continuation bytes: two or three in every non-ASCII character
    for (int byte = 0xC2; byte < 0xE0; ++byte)
        weight[byte] = 120; // leads of Latin, Greek, Cyrillic letters
    for (int byte = 0xE0; byte < 0xF0; ++byte)
        weight[byte] = 300; // leads of CJK text and of symbols
    for (int byte = 0xF0; byte < 0xF5; ++byte)
        weight[byte] = 40; // leads of emoji
    return weight;
}

constexpr std::array<int, 256> kWeights = weights();

} // namespace

int byteCommonness(uchar byte)
{
    return kWeights[byte];
}

} // namespace panetext
