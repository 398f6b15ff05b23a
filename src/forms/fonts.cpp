#include "forms/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace forms {

namespace {

// The families of the list that are installed, in its order; the whole list
// when none is. Qt would pass over a missing family too, but only after
// asking the system for stand-ins for it, a millisecond each at start-up.
QStringList installedFamilies(const QStringList &families)
{
    QStringList installed;
    for (const QString &family : families) {
        if (QFontDatabase::hasFamily(family))
            installed.append(family);
    }
    return installed.isEmpty() ? families : installed;
}

QFont designFont(const QStringList &families, QFont::StyleHint hint, qreal points, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(installedFamilies(families));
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
