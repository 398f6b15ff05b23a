#pragma once

#include "panetext/panefind.h"
#include "panetext/panefindrun.h"

#include <QBasicTimer>
#include <QObject>

#include <optional>

namespace pane {

// Runs one search of the pane's text at a time, a slice per turn of the
// event loop after a first slice at once, so a search over hundreds of
// megabytes never stops the window from painting or taking keys. A new
// search drops the one that runs.
class PaneFinder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    void start(const QByteArray &text, const panetext::PaneFind &find, qsizetype origin, panetext::PaneFindRun::Direction direction);
    void cancel();
    bool isSearching() const { return m_run.has_value(); }

Q_SIGNALS:
    // The match found, invalid when there is none.
    void finished(panetext::PaneMatch match);
    void searchingChanged(bool searching);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // Searches one slice; emits finished when the run is done.
    void step();

    std::optional<panetext::PaneFindRun> m_run;
    QBasicTimer m_timer;
};

} // namespace pane
