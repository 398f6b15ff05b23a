#pragma once

#include <QtGlobal>

#include <functional>

namespace panetext {

// A colour as a terminal names it: the pane's own (text or background), one
// of the 256 palette entries, or red, green and blue. The kind sits above
// the 24 bits of the value.
class TerminalColor
{
public:
    enum class Kind : quint8 { Default, Indexed, Rgb };

    constexpr TerminalColor() = default;
    static constexpr TerminalColor indexed(int index) { return TerminalColor(Kind::Indexed, quint32(index & 0xFF)); }
    static constexpr TerminalColor rgb(int red, int green, int blue)
    {
        return TerminalColor(Kind::Rgb, quint32((red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF)));
    }

    constexpr Kind kind() const { return Kind(m_code >> 24); }
    constexpr bool isDefault() const { return kind() == Kind::Default; }
    constexpr int index() const { return int(m_code & 0xFF); }
    constexpr int red() const { return int(m_code >> 16 & 0xFF); }
    constexpr int green() const { return int(m_code >> 8 & 0xFF); }
    constexpr int blue() const { return int(m_code & 0xFF); }
    constexpr quint32 code() const { return m_code; }

    friend constexpr bool operator==(TerminalColor, TerminalColor) = default;

private:
    constexpr TerminalColor(Kind kind, quint32 value) : m_code(quint32(kind) << 24 | value) {}
    quint32 m_code = 0;
};

// What SGR sequences set for the characters that follow them.
struct TextStyle
{
    enum Flag : quint8 {
        Bold = 0x01,
        Faint = 0x02,
        Italic = 0x04,
        Underline = 0x08,
        Inverse = 0x10,
        Strikeout = 0x20,
        Conceal = 0x40, // drawn hidden; copied and saved as any text
    };

    TerminalColor foreground;
    TerminalColor background;
    quint8 flags = 0;

    bool has(Flag flag) const { return flags & flag; }
    void set(Flag flag, bool on) { flags = on ? quint8(flags | flag) : quint8(flags & ~flag); }
    bool isPlain() const { return *this == TextStyle(); }
    friend bool operator==(const TextStyle &, const TextStyle &) = default;
};

// For the style table's index.
struct TextStyleHash
{
    size_t operator()(const TextStyle &style) const noexcept
    {
        const quint64 packed = quint64(style.foreground.code()) << 32 ^ quint64(style.background.code()) << 8
            ^ style.flags;
        return std::hash<quint64>()(packed);
    }
};

} // namespace panetext
