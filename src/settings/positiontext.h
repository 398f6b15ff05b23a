#pragma once

#include <QString>

// The text forms of a window position in the settings file.
namespace settings {

// A whole number as its digits, with a minus sign when negative; a fraction
// with at most 7 significant digits. The decimal point is "." whatever the
// locale.
QString PositionText(float twips);

// The leading number of text: an optional sign, digits with at most one ".",
// an optional exponent. What follows it is ignored; text that does not begin
// with a number gives 0. Throws platform::Error when the number lies beyond
// the range of a single-precision value.
float ReadPositionNumber(const QString &text);

// The edge that centres a window of the given extent on a screen: the
// difference rounded to a whole number (a half to the even neighbour), then
// halved with the remainder dropped toward zero.
float CentredEdge(float screenExtent, float windowExtent);

} // namespace settings
