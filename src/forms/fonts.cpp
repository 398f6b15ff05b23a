#include "forms/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace forms {

namespace {

QFont designFont(const QStringList &families, QFont::StyleHint hint, qreal points, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(families);
    font.setStyleHint(hint);
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

} // namespace

QFont OutputPaneFont()
{
    const QString systemMonospace = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    return designFont({QStringLiteral("ＭＳ ゴシック"), QStringLiteral("Noto Sans Mono CJK JP"),
                       QStringLiteral("IPAGothic"), systemMonospace, QStringLiteral("monospace")},
                      QFont::TypeWriter, 9, QFont::Normal);
}

QFont ProductNameFont()
{
    return designFont({QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("Noto Serif CJK JP"),
                       QStringLiteral("IPAPMincho"), QStringLiteral("serif")},
                      QFont::Serif, 12, QFont::Bold);
}

QFont VersionFont()
{
    return designFont({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                       QStringLiteral("DejaVu Serif"), QStringLiteral("serif")},
                      QFont::Serif, 9.75, QFont::Bold);
}

} // namespace forms
