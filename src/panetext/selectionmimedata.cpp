/*
 * Offers a byte range of a held buffer as plain text under two MIME names. Both names yield the
 * same bytes, and retrieveData does the decoding or copying when it is called.
 */
#include "panetext/selectionmimedata.h"

#include "panetext/textstring.h"

#include <QString>
#include <QStringList>

namespace panetext {

namespace {

const QString kPlainText = QStringLiteral("text/plain");
const QString kPlainUtf8 = QStringLiteral("text/plain;charset=utf-8");

} // namespace

SelectionMimeData::SelectionMimeData(QByteArray bytes, qsizetype begin, qsizetype end)
    : m_bytes(std::move(bytes)), m_begin(begin), m_end(end)
{
}

QStringList SelectionMimeData::formats() const
{
    return {kPlainText, kPlainUtf8};
}

bool SelectionMimeData::hasFormat(const QString &mimeType) const
{
    return mimeType == kPlainText || mimeType == kPlainUtf8;
}

QVariant SelectionMimeData::retrieveData(const QString &mimeType, QMetaType type) const
{
    if (!hasFormat(mimeType))
        return {};
    const char *begin = m_bytes.constData() + m_begin;
    // A request for a QString gets decoded text; a request for another type gets the bytes
    // themselves, in a copy that does not depend on m_bytes.
    if (type.id() == QMetaType::QString)
        return textString(begin, m_end - m_begin);
    return QByteArray(begin, m_end - m_begin);
}

} // namespace panetext
