#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QString>

// The output pane: a read-only view of the whole text of the last command.
// Its text is only ever replaced as a whole.
class OutputPane : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit OutputPane(QWidget *parent = nullptr);

    void setText(const QString &text);
    // Takes valid or invalid UTF-8; invalid bytes show as U+FFFD.
    void setUtf8(QByteArray utf8);
    void clear();

    QString text() const;
    QByteArray utf8() const;

private:
    QByteArray m_utf8;
};
