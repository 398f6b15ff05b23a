/*
 * Keeps the text as one UTF-8 array; setText and clear go through setUtf8, where the bytes are
 * made valid and a repaint is requested.
 */
#include "ui/outputpane/outputpane.h"

#include "platform/codepage.h"

OutputPane::OutputPane(QWidget *parent) : QAbstractScrollArea(parent) {}

void OutputPane::setText(const QString &text)
{
    setUtf8(text.toUtf8());
}

void OutputPane::setUtf8(QByteArray utf8)
{
    m_utf8 = platform::toValidUtf8(std::move(utf8));
    // A scroll area draws on its viewport.
    viewport()->update();
}

void OutputPane::clear()
{
    setUtf8({});
}

QString OutputPane::text() const
{
    return QString::fromUtf8(m_utf8);
}

QByteArray OutputPane::utf8() const
{
    return m_utf8;
}
