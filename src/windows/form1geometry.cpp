#include "windows/form1.h"

#include "forms/twips.h"
#include "pane/outputpane.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <algorithm>

// The window's outer size and the room it may take on its screens, in twips,
// for the restore and the save. The window system may add the frame only
// once the window is shown: an outer size set before then is taken once the
// frame is known.
namespace windows {

namespace {

// The outer size of a window in its normal state.
QSize normalOuterSize(const QWidget &window)
{
    if (!(window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return window.frameGeometry().size();
    return window.normalGeometry().size() + (window.frameGeometry().size() - window.size());
}

} // namespace

float Form1::windowWidthTwips() const
{
    return forms::PixelsToTwipsXf(normalOuterSize(*this).width());
}

float Form1::windowHeightTwips() const
{
    return forms::PixelsToTwipsYf(normalOuterSize(*this).height());
}

QList<QRectF> Form1::availableAreasTwips() const
{
    // Until the window is framed, its outer rectangle is its client area:
    // room is kept below it for the title bar to come.
    const int frameToCome = frameKnown() ? 0 : style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QList<QRectF> areas;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        areas.append(QRectF(forms::PixelsToTwipsXf(area.x()), forms::PixelsToTwipsYf(area.y()),
                            forms::PixelsToTwipsXf(area.width()),
                            forms::PixelsToTwipsYf(std::max(area.height() - frameToCome, 0))));
    }
    return areas;
}

QSizeF Form1::smallestSizeTwips() const
{
    // The command box's edit field as narrow as it goes and its button (not
    // the box's own hint, which measures every history line), beside the
    // layout's margin; the pane below the box with room for its scroll bars;
    // and the frame.
    const QSize frame = frameGeometry().size() - size();
    const int box = Combo1->lineEdit()->minimumSizeHint().width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int width = box + 8 + frame.width();
    const int height = Text2->y() + Text2->minimumSizeHint().height() + frame.height();
    return QSizeF(forms::PixelsToTwipsXf(width), forms::PixelsToTwipsYf(height));
}

void Form1::setWindowSizeTwips(float width, float height)
{
    const QSize outer(forms::TwipsToPixelsX(width), forms::TwipsToPixelsY(height));
    const QSize frame = frameGeometry().size() - size();
    resize(std::max(outer.width() - frame.width(), 1), std::max(outer.height() - frame.height(), 1));
    if (frameKnown())
        m_pendingOuterSize.reset();
    else
        m_pendingOuterSize = outer;
}

bool Form1::frameKnown() const
{
    return frameGeometry().size() != size();
}

void Form1::takeOuterSize()
{
    if (!m_pendingOuterSize || !frameKnown())
        return;
    const QSize outer = *m_pendingOuterSize;
    m_pendingOuterSize.reset();
    setWindowSizeTwips(forms::PixelsToTwipsXf(outer.width()), forms::PixelsToTwipsYf(outer.height()));
}

void Form1::showEvent(QShowEvent *event)
{
    forms::Form::showEvent(event);
    // Some window systems know the frame as soon as the window is shown.
    QTimer::singleShot(0, this, &Form1::takeOuterSize);
}

void Form1::moveEvent(QMoveEvent *event)
{
    forms::Form::moveEvent(event);
    takeOuterSize();
}

} // namespace windows
