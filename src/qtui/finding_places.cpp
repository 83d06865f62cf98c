#include "qtui/finding_places.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <numeric>

namespace qtui {

namespace {

using Sci = QsciScintillaBase;

// Indicators of the container's own range; nothing else in the area uses them.
static_assert(FindingPlaces::kFirstIndicator == Sci::INDIC_CONTAINER);

} // namespace

FindingPlaces::FindingPlaces(QsciScintilla* editor) : QObject(editor), m_editor(editor)
{
    for (int lane = 0; lane < kMaxLanes; ++lane)
        m_editor->SendScintilla(Sci::SCI_INDICSETSTYLE,
                                static_cast<unsigned long>(kFirstIndicator + lane),
                                static_cast<long>(Sci::INDIC_HIDDEN));
    // Only the notifications before a change come (the area asks for no others): they are
    // enough to know that the marks must be read again.
    connect(m_editor, &QsciScintillaBase::SCN_MODIFIED, this, [this] { m_read = false; });
}

void FindingPlaces::clear()
{
    const long length = m_editor->length();
    for (int lane = 0; lane < qMax(m_lanes, m_oldLanes); ++lane) {
        m_editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT,
                                static_cast<unsigned long>(kFirstIndicator + lane));
        m_editor->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0UL, length);
    }
    m_lanes = 0;
    m_oldLanes = 0;
    m_laneOf.clear();
    m_valueOf.clear();
    m_values = 0;
    m_now.clear();
    m_read = false;
}

FindingPlaces::Plan FindingPlaces::plan(const QList<ui::Utf8Range>& ranges, qsizetype length)
{
    Plan plan;
    QList<int> order(ranges.size());
    std::iota(order.begin(), order.end(), 0);
    // By start, the longer first: a lane's marks then never overlap, and one enclosing another
    // is filled before it.
    std::sort(order.begin(), order.end(), [&ranges](int a, int b) {
        const ui::Utf8Range& x = ranges[a];
        const ui::Utf8Range& y = ranges[b];
        return x.start != y.start ? x.start < y.start : x.end > y.end;
    });
    plan.laneOf.fill(-1, ranges.size());
    plan.valueOf.fill(0, ranges.size());
    QList<qsizetype> laneEnds;
    ui::Utf8Range previous;
    int previousLane = -1;
    for (int index : order) {
        const ui::Utf8Range range = ranges[index];
        if (!range.isValid() || range.end <= range.start || range.end > length)
            continue;
        if (range == previous) {
            plan.laneOf[index] = qint8(previousLane);
            plan.valueOf[index] = plan.values;
            continue;
        }
        int lane = 0;
        while (lane < laneEnds.size() && laneEnds[lane] > range.start)
            ++lane;
        if (lane == kMaxLanes)
            continue;
        if (lane == laneEnds.size())
            laneEnds.append(0);
        laneEnds[lane] = range.end;
        previous = range;
        previousLane = lane;
        plan.laneOf[index] = qint8(lane);
        plan.valueOf[index] = ++plan.values;
    }
    plan.lanes = int(laneEnds.size());
    return plan;
}

void FindingPlaces::mark(const QList<ui::Utf8Range>& ranges)
{
    begin(plan(ranges, m_editor->length()));
    for (int index = 0; index < ranges.size(); ++index)
        fill(index, ranges[index]);
}

void FindingPlaces::begin(Plan plan)
{
    clear();
    m_laneOf = std::move(plan.laneOf);
    m_valueOf = std::move(plan.valueOf);
    m_values = plan.values;
    m_lanes = plan.lanes;
}

void FindingPlaces::beginInPlace(Plan plan)
{
    m_oldLanes = qMax(m_oldLanes, m_lanes);
    m_laneOf = std::move(plan.laneOf);
    m_valueOf = std::move(plan.valueOf);
    m_values = plan.values;
    m_lanes = plan.lanes;
    m_now.clear();
    m_read = false;
}

void FindingPlaces::clearRange(qsizetype from, qsizetype to)
{
    if (to <= from)
        return;
    for (int lane = 0; lane < qMax(m_lanes, m_oldLanes); ++lane) {
        m_editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT,
                                static_cast<unsigned long>(kFirstIndicator + lane));
        m_editor->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from),
                                static_cast<long>(to - from));
    }
    m_read = false;
}

void FindingPlaces::fill(int index, ui::Utf8Range range)
{
    const int lane = m_laneOf.value(index, -1);
    if (lane < 0 || range.end <= range.start)
        return;
    m_editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT,
                            static_cast<unsigned long>(kFirstIndicator + lane));
    m_editor->SendScintilla(Sci::SCI_SETINDICATORVALUE,
                            static_cast<unsigned long>(m_valueOf[index]));
    m_editor->SendScintilla(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(range.start),
                            static_cast<long>(range.end - range.start));
    m_read = false;
}

ui::Utf8Range FindingPlaces::where(int index) const
{
    const int value = m_valueOf.value(index);
    if (value <= 0)
        return {};
    if (!m_read)
        sweep();
    return m_now.value(value - 1);
}

// One pass along each lane's runs: a large database's check marks tens of thousands of places,
// and the pass after an edit costs what a few thousand lookups would.
void FindingPlaces::sweep() const
{
    m_now.fill(ui::Utf8Range{}, m_values);
    const long length = m_editor->length();
    for (int lane = 0; lane < m_lanes; ++lane) {
        const auto indicator = static_cast<unsigned long>(kFirstIndicator + lane);
        for (long at = 0; at < length;) {
            const long end = m_editor->SendScintilla(Sci::SCI_INDICATOREND, indicator, at);
            const long value = m_editor->SendScintilla(Sci::SCI_INDICATORVALUEAT, indicator, at);
            if (value > 0 && value <= m_values) {
                ui::Utf8Range& now = m_now[value - 1];
                // A mark that an enclosed one of another lane never splits, yet an edit may
                // leave it in pieces of one value: it runs from the first to the last.
                if (!now.isValid())
                    now = {at, end};
                else
                    now.end = end;
            }
            if (end <= at)
                break;
            at = end;
        }
    }
    m_read = true;
}

} // namespace qtui
