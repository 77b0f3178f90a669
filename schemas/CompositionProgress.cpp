/*
 * Draws a progress bar over the document while a composition runs, called after each snippet with
 * done and total. The bar is built on the first call that passes the timing test and deleted with
 * this object, so it goes away when composing ends.
 */
#include "schemas/CompositionProgress.h"

#include <QProgressBar>
#include <QWidget>

CompositionProgress::CompositionProgress(QWidget *over) : m_over(over) { m_clock.start(); }

CompositionProgress::~CompositionProgress() { delete m_bar; }

void CompositionProgress::operator()(int done, int total)
{
    const qint64 now = m_clock.elapsed();
    // m_lastPaint starts at -RedrawEveryMs, so the first call after ShowAfterMs always passes the
    // redraw test; a missing or hidden widget gets no bar.
    if (!m_over || !m_over->isVisible() || now < ShowAfterMs || now - m_lastPaint < RedrawEveryMs)
        return;
    if (!m_bar) {
        m_bar = new QProgressBar(m_over);
        m_bar->setObjectName(QStringLiteral("ComposeProgress"));
        m_bar->setAccessibleName(QStringLiteral("Składanie dokumentu"));
        m_bar->setFormat(QStringLiteral("Składanie dokumentu: %v z %m wycinków"));
        m_bar->setTextVisible(true);
        const int height = m_bar->sizeHint().height();
        m_bar->setGeometry(8, m_over->height() - height - 8, m_over->width() - 16, height);
        m_bar->show();
    }
    m_bar->setRange(0, total);
    // setValue draws the bar at once when its text changes: the event loop
    // waits until the composition is done.
    m_bar->setValue(done);
    m_lastPaint = now;
    ++m_paints;
}
