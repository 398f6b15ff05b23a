#pragma once

#include <QString>

namespace screen {
struct OutputEnd;
}

namespace notify {

// "12 秒", "1 分 12 秒", "2 時間 0 分 5 秒": whole seconds.
QString DurationText(qint64 milliseconds);

// A line longer than this many characters is cut to them and "…".
inline constexpr qsizetype kShownLineLength = 60;

// "make -j8: 終了コード 2 (1 分 12 秒)".
QString CommandEndMessage(const QString &line, const screen::OutputEnd &end, qint64 milliseconds);

} // namespace notify
