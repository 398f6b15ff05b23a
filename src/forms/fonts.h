#pragma once

#include <QFont>

// The design fonts, each asked for by its design family first and then by
// fallbacks that exist on Linux desktops.
namespace forms {

QFont OutputPaneFont();   // "ＭＳ ゴシック" 9 pt
QFont ProductNameFont();  // "ＭＳ Ｐ明朝" 12 pt bold
QFont VersionFont();      // "Times New Roman" 9.75 pt bold

} // namespace forms
