#pragma once

#include <QByteArray>
#include <QMimeData>

namespace panetext {

// Plain text that is turned into a string only when someone asks for it: the
// clipboard and the X11 primary selection offer a multi-megabyte selection
// without copying it up front. It shares the pane's bytes, which stay valid
// even after the pane's text is replaced.
class SelectionMimeData : public QMimeData
{
    Q_OBJECT
public:
    SelectionMimeData(QByteArray bytes, qsizetype begin, qsizetype end);

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QByteArray m_bytes;
    qsizetype m_begin = 0;
    qsizetype m_end = 0;
};

} // namespace panetext
