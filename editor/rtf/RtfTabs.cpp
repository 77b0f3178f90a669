/*
 * Converts tab stops between a list of TabStop and a QTextBlockFormat. setTabStops splits the list
 * into Qt tab positions in pixels from the origin, a parallel string of leader codes and a list of
 * bar positions. tabStops rebuilds the list from those three properties, adding the origin back.
 * insertTabStop keeps a list sorted and bounded while stops are collected.
 */
#include "editor/rtf/RtfTabs.h"

#include "editor/rtf/RtfProperties.h"

#include <QTextBlockFormat>

#include <algorithm>

namespace rtf {

using units::Pixels;
using units::Twips;

namespace {

// None is '0', Dots '1', on to Equals at '6'.
QChar leaderCode(TabLeader leader) { return QChar(char16_t(u'0' + int(leader))); }

TabLeader leaderFromCode(QChar code)
{
    // Anything outside '1' to the Equals code reads as no leader; e.g. '3' is Hyphens and 'x' is
    // None.
    const int value = code.unicode() - u'0';
    return value > 0 && value <= int(TabLeader::Equals) ? TabLeader(value) : TabLeader::None;
}

} // namespace

bool insertTabStop(QList<TabStop> &stops, const TabStop &stop)
{
    // Finds the first stop at or after the new position; the loop then looks through the stops at
    // that same position for one of the same kind, so a bar and a tab may share a position but two
    // tabs may not.
    auto at = std::lower_bound(stops.begin(), stops.end(), stop,
                               [](const TabStop &a, const TabStop &b) { return a.position < b.position; });
    for (; at != stops.end() && at->position == stop.position; ++at) {
        if (at->bar == stop.bar) {
            *at = stop;
            return true;
        }
    }
    // A replacement never meets the limit; only a stop at a new position is refused once 64 are
    // held.
    if (stops.size() >= MaxTabStops)
        return false;
    // The loop has left at past the stops sharing the position, so the new one goes after them and
    // the order holds.
    stops.insert(at, stop);
    return true;
}

void setTabStops(QTextBlockFormat &format, const QList<TabStop> &stops, Twips origin)
{
    QList<QTextOption::Tab> tabs;
    QString leaders;
    QList<qreal> bars;
    bool anyLeader = false;
    for (const TabStop &stop : stops) {
        // The position is negative when a stop lies left of where the first line starts.
        const qreal position = toPixels(stop.position - origin).value();
        if (stop.bar) {
            bars.append(position);
            continue;
        }
        const QChar delimiter = stop.type == QTextOption::DelimiterTab ? QChar(DecimalTabDelimiter) : QChar();
        tabs.append(QTextOption::Tab(position, stop.type, delimiter));
        // Leader codes are added only for Qt tabs, not bars, so code i belongs to tab position i.
        leaders += leaderCode(stop.leader);
        anyLeader = anyLeader || stop.leader != TabLeader::None;
    }
    // Each property is removed rather than set empty, so a block without stops carries none of the
    // three.
    if (tabs.isEmpty())
        format.clearProperty(QTextFormat::TabPositions);
    else
        format.setTabPositions(tabs);
    if (anyLeader)
        format.setProperty(TabLeaders, leaders);
    else
        format.clearProperty(TabLeaders);
    if (bars.isEmpty())
        format.clearProperty(BarTabs);
    else
        format.setProperty(BarTabs, QVariant::fromValue(bars));
}

QList<TabLeader> tabLeaders(const QTextBlockFormat &format)
{
    const qsizetype count = format.tabPositions().size();
    const QString codes = format.stringProperty(TabLeaders);
    QList<TabLeader> leaders(count, TabLeader::None);
    // Codes that do not match the positions one to one are not trusted.
    if (codes.size() == count) {
        // E.g. three tab positions with a two-character code string give three None leaders.
        for (qsizetype i = 0; i < count; ++i)
            leaders[i] = leaderFromCode(codes.at(i));
    }
    return leaders;
}

QList<TabStop> tabStops(const QTextBlockFormat &format, Twips origin)
{
    QList<TabStop> stops;
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    const QList<TabLeader> leaders = tabLeaders(format);
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const QTextOption::Tab &tab = tabs.at(i);
        // tabLeaders returns exactly one entry per tab position, so at(i) stays in range.
        stops.append(TabStop{toTwips(Pixels(tab.position)) + origin, tab.type, leaders.at(i), false});
    }
    const QList<qreal> bars = format.property(BarTabs).value<QList<qreal>>();
    for (const qreal position : bars)
        stops.append(TabStop{toTwips(Pixels(position)) + origin, QTextOption::LeftTab, TabLeader::None, true});
    // The sort is stable, so at an equal position tabs stay ahead of bars, as they were appended
    // first.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop &a, const TabStop &b) { return a.position < b.position; });
    return stops;
}

} // namespace rtf
