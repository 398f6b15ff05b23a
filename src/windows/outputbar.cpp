/*
 * Fills a one-row bar of labels from an output record and turns key presses on it into signals.
 * The constructor builds the labels once, and tell() then rewrites their texts for each record.
 * The bar acts on nothing itself: whoever connects to its signals changes the command box or the
 * pane. The raw line is kept beside its label, so Enter hands on the text that tell() last
 * received.
 */
#include "windows/outputbar.h"

#include "notify/commandendmessage.h"
#include "pane/outputpane.h"
#include "panetext/outputrecord.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>

namespace windows {

OutputBar::OutputBar(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("outputBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QCoreApplication::translate("windows", "前の出力 (Alt+← / Alt+→: 出力を切り替え / Enter: この行を入力欄へ / Esc: 最新の出力へ)"));
    // Must exist before the first addPart(), which casts layout() to this type without a check.
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 1, 4, 1);
    layout->setSpacing(12);
    m_position = addPart("outputBarPosition", 0);
    m_lineLabel = addPart("outputBarLine", 1);
    // A long line is cut, so the parts after it stay in view.
    m_lineLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The Ignored policy drops the label's size hint, so this floor keeps about eight characters
    // of the line visible.
    m_lineLabel->setMinimumWidth(fontMetrics().averageCharWidth() * 8);
    m_directory = addPart("outputBarDirectory", 0);
    m_started = addPart("outputBarStarted", 0);
    m_duration = addPart("outputBarDuration", 0);
    m_status = addPart("outputBarStatus", 0);
    hide();
}

QLabel *OutputBar::addPart(const char *name, int stretch)
{
    auto *label = new QLabel(this);
    label->setObjectName(QLatin1String(name));
    // Otherwise QLabel guesses the format, and a line such as "<b>x</b>" would show as bold x.
    label->setTextFormat(Qt::PlainText);
    static_cast<QHBoxLayout *>(layout())->addWidget(label, stretch);
    return label;
}

void OutputBar::tell(const panetext::OutputRecord &record, int index, int count, const QString &status)
{
    m_line = record.line;
    m_position->setText(panetext::PositionText(index, count));
    m_lineLabel->setText(record.line);
    m_directory->setText(panetext::DirectoryText(record.directory, QDir::homePath()));
    m_started->setText(panetext::StartText(record.started, QDateTime::currentDateTime()));
    m_duration->setText(notify::DurationText(record.milliseconds));
    m_status->setText(status);
    // A hidden label takes no space or spacing in the row.
    m_status->setVisible(!status.isEmpty());
    QStringList parts{m_position->text(), record.line, m_directory->text(), m_started->text(), m_duration->text()};
    if (!status.isEmpty())
        parts.append(status);
    setAccessibleName(parts.join(QStringLiteral("  ")));
}

void OutputBar::keyPressEvent(QKeyEvent *event)
{
    // Enter on the keypad carries KeypadModifier; without the mask it would fail the NoModifier
    // tests below.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        Q_EMIT lineRequested(m_line);
    } else if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        Q_EMIT newestRequested();
    } else if (event->matches(QKeySequence::Find)) {
        Q_EMIT findRequested();
    } else if (pane::OutputPane::isTypingKey(*event)) {
        Q_EMIT typed(*event);
    } else {
        // The base class ignores the key, so it goes on to the parent widget.
        QFrame::keyPressEvent(event);
    }
}

bool OutputBar::event(QEvent *event)
{
    // Its own keys reach the bar where the window has a shortcut on them.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape || key->matches(QKeySequence::Find)) {
            // Accepting the override makes Qt deliver the key to keyPressEvent() instead of
            // triggering the shortcut.
            event->accept();
            return true;
        }
    }
    return QFrame::event(event);
}

void OutputBar::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(event);
}

} // namespace windows
