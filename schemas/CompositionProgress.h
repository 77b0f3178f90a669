#pragma once
// How far a long composition has come, shown while it runs. A composition
// holds the event loop (the document it builds is the user's only view of
// the list), so the bar is drawn at once rather than through the loop; it
// appears only once a composition has taken longer than a moment, and goes
// when the composition ends.

#include <QElapsedTimer>
#include <QPointer>

class QProgressBar;
class QWidget;

class CompositionProgress {
public:
    // The bar is laid over the bottom of this widget (the document).
    explicit CompositionProgress(QWidget *over);
    ~CompositionProgress();
    CompositionProgress(const CompositionProgress &) = delete;
    CompositionProgress &operator=(const CompositionProgress &) = delete;

    // done of total snippets are in the document.
    void operator()(int done, int total);

    // How long a composition runs before the bar appears, and how often it
    // is drawn again.
    static constexpr int ShowAfterMs = 250;
    static constexpr int RedrawEveryMs = 50;

    // How often the bar was drawn (for benchmarks).
    int paints() const { return m_paints; }

private:
    QWidget *m_over;
    QPointer<QProgressBar> m_bar;
    QElapsedTimer m_clock;
    qint64 m_lastPaint = -RedrawEveryMs;
    int m_paints = 0;
};
