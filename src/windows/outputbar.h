#pragma once

#include <QFrame>

class QKeyEvent;
class QLabel;

namespace panetext { struct OutputRecord; }

namespace windows {

// The bar over the pane while an older output shows: which of the kept
// outputs it is, its line, folder, start, how long it ran and how it ended,
// as in "3/12  make -j8  ~/src/quorvel  14:02  1 分 12 秒  終了コード 2".
// Enter asks for the line in the command box, Esc for the newest output;
// Ctrl+F finds in the pane, and typing goes on in the box.
class OutputBar : public QFrame
{
    Q_OBJECT
public:
    explicit OutputBar(QWidget *parent);

    // Shows the record of the output index of count, oldest first, and
    // status, the end status label's text for it.
    void tell(const panetext::OutputRecord &record, int index, int count, const QString &status);

Q_SIGNALS:
    void lineRequested(const QString &line);
    void newestRequested();
    void findRequested();
    void typed(const QKeyEvent &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QLabel *addPart(const char *name, int stretch);

    QString m_line;
    QLabel *m_position = nullptr;
    QLabel *m_lineLabel = nullptr;
    QLabel *m_directory = nullptr;
    QLabel *m_started = nullptr;
    QLabel *m_duration = nullptr;
    QLabel *m_status = nullptr;
};

} // namespace windows
