#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

namespace panetext {

struct FindQuery;

// The bytes [start, end) of the text, on character boundaries.
struct PaneMatch
{
    qsizetype start = -1;
    qsizetype end = -1;

    bool isValid() const { return start >= 0; }
    friend bool operator==(const PaneMatch &, const PaneMatch &) = default;
};

enum class PaneFindWrap { No, Around };

// A query for the output pane's text: valid UTF-8 whose lines end at LF or
// CR LF. The query matches the text as the pane shows it: a control
// character other than the tab compares as its symbol (c < 0x20 as
// U+2400 + c, 0x7F as U+2421, every C1 control as U+2426), so the query
// symbol matches both the control and the symbol itself. A match never
// spans a line break; a query holding an LF matches nothing. Without case
// sensitivity, characters compare by simple case folding.
//
// Offsets are bytes of the text, on character boundaries. Every match is
// found, overlapping ones too; stepping on from a match's end skips those
// that overlap it. Copies share the compiled query.
class PaneFind
{
public:
    PaneFind(); // matches nothing
    explicit PaneFind(const QString &query, Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);

    const QString &query() const { return m_query; }
    Qt::CaseSensitivity caseSensitivity() const { return m_sensitivity; }
    bool matchesNothing() const;

    // The first match that starts in [from, limit). It is read past limit
    // only as far as the match goes, so a search can go slice by slice,
    // each next slice starting at the previous limit.
    PaneMatch firstIn(const QByteArray &text, qsizetype from, qsizetype limit) const;
    // The last match that starts in [floor, before); slices go down, each
    // next one ending at the previous floor.
    PaneMatch lastIn(const QByteArray &text, qsizetype floor, qsizetype before) const;

    // The first match starting at or after offset; wrapping around, the
    // first of the text when there is none after.
    PaneMatch next(const QByteArray &text, qsizetype offset, PaneFindWrap wrap = PaneFindWrap::No) const;
    // The last match starting before offset; wrapping around, the last of
    // the text when there is none before.
    PaneMatch previous(const QByteArray &text, qsizetype offset, PaneFindWrap wrap = PaneFindWrap::No) const;

    // Every match that starts in [begin, end), in order, for highlighting.
    QList<PaneMatch> matchesIn(const QByteArray &text, qsizetype begin, qsizetype end) const;

private:
    QString m_query;
    Qt::CaseSensitivity m_sensitivity = Qt::CaseInsensitive;
    std::shared_ptr<const FindQuery> m_compiled;
};

} // namespace panetext
