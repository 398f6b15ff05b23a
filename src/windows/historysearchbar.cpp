/*
 * Searches a list of history lines while the user types, showing the match in the combo box itself
 * and the query in a field of its own. A search begins in start, which remembers the box's text;
 * edits then arrive through queryChanged and keys through the event filter and queryKey, and
 * showMatch brings the box up to date. Every ending goes through finish, which keeps the match,
 * restores the old text or asks for the line to be run. m_search holds a value only while a search
 * is under way.
 */
#include "windows/historysearchbar.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <memory>
#include <utility>

namespace windows {

namespace {

// Exactly Ctrl has to be held, apart from the keypad flag: Ctrl+Shift+R does not match.
bool isCtrl(const QKeyEvent &key, Qt::Key which)
{
    return key.key() == which && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

QString notFoundText()
{
    return QCoreApplication::translate("windows", "見つかりません");
}

} // namespace

HistorySearchBar::HistorySearchBar(QComboBox *box, QWidget *parent) : QFrame(parent), m_box(box)
{
    setObjectName(QStringLiteral("historySearch"));
    setAutoFillBackground(true);
    createControls();
    hide();
}

void HistorySearchBar::createControls()
{
    m_prompt = new QLabel(QCoreApplication::translate("windows", "履歴を検索:"), this);
    m_prompt->setObjectName(QStringLiteral("historySearchPrompt"));

    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("historySearchField"));
    m_query->setFrame(false);
    m_query->setAccessibleName(m_prompt->text());
    m_query->setToolTip(
        QCoreApplication::translate("windows", "履歴から探す文字列 (Ctrl+R: さらに古い行 / Enter: 実行 / Esc: 入力欄へ / Ctrl+G: 取り消し)"));
    m_query->installEventFilter(this);
    m_prompt->setBuddy(m_query);
    connect(m_query, &QLineEdit::textChanged, this, &HistorySearchBar::queryChanged);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("historySearchStatus"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_prompt);
    layout->addWidget(m_query, 1);
    layout->addWidget(m_status);
}

void HistorySearchBar::start(const QStringList &lines, const QRect &area)
{
    m_beforeEscape.reset();
    m_search.emplace(lines);
    m_before = m_box->currentText();
    setGeometry(area);
    show();
    raise();
    {
        // Clearing the field would otherwise run queryChanged; with its signals blocked, the
        // display is updated once, by showMatch below.
        const QSignalBlocker quiet(m_query);
        m_query->clear();
    }
    showMatch();
    m_query->setFocus(Qt::ShortcutFocusReason);
}

void HistorySearchBar::queryChanged()
{
    if (!m_search)
        return;
    m_search->setQuery(m_query->text());
    showMatch();
}

void HistorySearchBar::findOlder()
{
    // On an empty field the first Ctrl+R brings back the last query; setText emits textChanged, so
    // queryChanged does the search. If no older line matches, the match already shown stays.
    if (m_query->text().isEmpty() && !m_lastQuery.isEmpty()) {
        m_query->setText(m_lastQuery); // searches again, as typing it would
        return;
    }
    if (m_search->findOlder())
        showMatch();
}

void HistorySearchBar::showMatch()
{
    const bool found = m_search->hasMatch();
    const QString shown = found ? m_search->match() : m_before;
    if (m_box->currentText() != shown) {
        // Deselecting the item empties the edit field, so the text is set after it. For example,
        // if the box held "ls" and the query matches nothing, "ls" comes back here and the status
        // says so.
        m_box->setCurrentIndex(-1);
        m_box->setEditText(shown);
    }
    const bool failed = !found && !m_query->text().isEmpty();
    m_status->setText(failed ? notFoundText() : QString());
    m_query->setAccessibleDescription(found ? m_search->match() : failed ? notFoundText() : QString());
}

void HistorySearchBar::finish(Outcome outcome)
{
    if (!m_search)
        return;
    const QString before = m_before;
    // An empty query does not overwrite the last one, so it can still be recalled in a later
    // search.
    if (!m_query->text().isEmpty())
        m_lastQuery = m_query->text();
    // Reset before the bar is hidden and the focus moves: losing the focus can lead back here
    // through eventFilter, and the test at the top then turns that second call away.
    m_search.reset();
    if (outcome == Outcome::Restore) {
        m_box->setCurrentIndex(-1);
        m_box->setEditText(before);
    }
    hide();
    m_box->setFocus(Qt::OtherFocusReason);
    m_box->lineEdit()->end(false);
    // Emitted last, when the box already holds the chosen line and the bar is hidden.
    if (outcome == Outcome::Run)
        Q_EMIT runRequested();
}

bool HistorySearchBar::secondEscape(const QKeyEvent &key)
{
    // The saved text is taken out whatever the key is, so only an Escape that comes as the very
    // next key here restores it. If a search replaced "ls" with "make", the first Escape keeps
    // "make" and the second brings "ls" back.
    const std::optional<QString> before = std::exchange(m_beforeEscape, std::nullopt);
    if (!before || key.key() != Qt::Key_Escape || key.modifiers() != Qt::NoModifier)
        return false;
    m_box->setCurrentIndex(-1);
    m_box->setEditText(*before);
    return true;
}

bool HistorySearchBar::queryKey(const QKeyEvent &key)
{
    if (isCtrl(key, Qt::Key_R)) {
        findOlder();
        return true;
    }
    if (isCtrl(key, Qt::Key_G)) {
        finish(Outcome::Restore);
        return true;
    }
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        finish(Outcome::Run);
        return true;
    case Qt::Key_Escape: {
        const QString before = m_before;
        finish(Outcome::Keep);
        // Set after finish and only for Escape, so the other endings leave nothing for
        // secondEscape to restore.
        m_beforeEscape = before;
        return true;
    }
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        finish(Outcome::Keep);
        // The search ends first, then the same key acts on the box as if pressed there. A clone is
        // sent because key is const and sendEvent needs an event it can modify.
        std::unique_ptr<QKeyEvent> again(key.clone());
        QCoreApplication::sendEvent(m_box, again.get());
        return true;
    }
    default:
        return false;
    }
}

bool HistorySearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_query) {
        if (event->type() == QEvent::KeyPress && queryKey(*static_cast<QKeyEvent *>(event)))
            return true;
        // No shortcut of the window takes the search's own keys.
        if (event->type() == QEvent::ShortcutOverride) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (isCtrl(*key, Qt::Key_R) || isCtrl(*key, Qt::Key_G) || key->key() == Qt::Key_Escape) {
                // Accepting the override makes Qt deliver the key to the field as an ordinary key
                // press, which queryKey then handles.
                event->accept();
                return true;
            }
        }
        // Going elsewhere in the window (a click) keeps the match in the box;
        // another window or a menu taking the focus for a while does not end the search.
        if (event->type() == QEvent::FocusOut && isSearching() && isVisible()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                finish(Outcome::Keep);
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace windows
