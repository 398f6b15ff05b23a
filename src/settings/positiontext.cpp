#include "settings/positiontext.h"

#include "platform/error.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace settings {

namespace {

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qsizetype skipDigits(const QString &text, qsizetype pos)
{
    while (pos < text.size() && isDigit(text.at(pos)))
        ++pos;
    return pos;
}

// The length of the leading number of text, 0 when there is none.
qsizetype leadingNumberLength(const QString &text)
{
    qsizetype pos = 0;
    if (pos < text.size() && (text.at(pos) == QLatin1Char('+') || text.at(pos) == QLatin1Char('-')))
        ++pos;
    const qsizetype integerStart = pos;
    pos = skipDigits(text, pos);
    qsizetype digits = pos - integerStart;
    if (pos < text.size() && text.at(pos) == QLatin1Char('.')) {
        const qsizetype fractionStart = pos + 1;
        const qsizetype fractionEnd = skipDigits(text, fractionStart);
        digits += fractionEnd - fractionStart;
        pos = fractionEnd;
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (pos < text.size() && (text.at(pos) == QLatin1Char('e') || text.at(pos) == QLatin1Char('E'))) {
        qsizetype exponent = pos + 1;
        if (exponent < text.size() && (text.at(exponent) == QLatin1Char('+') || text.at(exponent) == QLatin1Char('-')))
            ++exponent;
        const qsizetype exponentEnd = skipDigits(text, exponent);
        if (exponentEnd > exponent)
            pos = exponentEnd;
    }
    return pos;
}

// For a number that a double cannot hold: true when it is tiny rather than
// huge, that is when its exponent is negative or, without one, its whole part
// is zero.
bool tooSmallToTellFromZero(const std::string &number)
{
    const auto exponent = number.find_first_of("eE");
    if (exponent != std::string::npos)
        return number.at(exponent + 1) == '-';
    return number.find_first_not_of("-0") == number.find('.');
}

} // namespace

QString PositionText(float twips)
{
    if (twips == 0.0f)
        return QStringLiteral("0"); // never "-0"
    if (std::isfinite(twips) && std::trunc(twips) == twips)
        return QString::number(double(twips), 'f', 0);
    return QString::number(double(twips), 'g', 7);
}

float ReadPositionNumber(const QString &text)
{
    const qsizetype length = leadingNumberLength(text);
    if (length == 0)
        return 0.0f;
    std::string number = text.first(length).toStdString();
    if (number.front() == '+')
        number.erase(0, 1); // from_chars takes no plus sign
    double value = 0.0;
    const auto error = std::from_chars(number.data(), number.data() + number.size(), value).ec;
    if (error == std::errc::result_out_of_range && tooSmallToTellFromZero(number))
        return 0.0f;
    if (error != std::errc() || std::fabs(value) > double(std::numeric_limits<float>::max()))
        throw platform::Error(QStringLiteral("position out of range: ") + text);
    return float(value);
}

float CentredEdge(float screenExtent, float windowExtent)
{
    const auto difference = static_cast<long long>(std::nearbyint(double(screenExtent) - double(windowExtent)));
    return float(difference / 2);
}

} // namespace settings
