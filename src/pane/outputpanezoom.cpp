#include "pane/outputpane.h"

#include "forms/fonts.h"

#include <QWheelEvent>

#include <algorithm>

namespace pane {

namespace {

// One notch of a wheel, in eighths of a degree.
constexpr int kNotch = 120;

} // namespace

void OutputPane::setZoomStep(int step)
{
    step = std::clamp(step, kSmallestZoom, kLargestZoom);
    if (step == m_zoomStep)
        return;
    m_zoomStep = step;
    QFont zoomed = forms::OutputPaneFont();
    zoomed.setPointSizeF(zoomed.pointSizeF() + step);
    setFont(zoomed); // laid out again on the change of font
}

void OutputPane::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        m_zoomWheelAngle = 0;
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    m_zoomWheelAngle += event->angleDelta().y();
    const int notches = m_zoomWheelAngle / kNotch;
    m_zoomWheelAngle -= notches * kNotch;
    zoomBy(notches);
    event->accept();
}

} // namespace pane
