#pragma once

#include "ui/original_area.h"

#include <QList>
#include <QObject>

class QsciScintilla;

namespace qtui {

// Places in the original area that follow its edits: ranges of its text marked with
// indicators of the editor that nobody sees, which Scintilla moves with every insert and
// delete before them, and stretches or shrinks with those inside them. What the findings of
// a check point at, so that a jump goes to where a finding's text is now, not to the line it
// stood on when it was checked.
class FindingPlaces : public QObject {
    Q_OBJECT

public:
    // The indicators the places take, Scintilla's first ones for a container's own use.
    static constexpr int kFirstIndicator = 8;
    // Findings overlap a few deep at most (an event's header, the name in it); beyond that a
    // finding goes without a place and falls back on its line.
    static constexpr int kMaxLanes = 8;

    explicit FindingPlaces(QsciScintilla* editor);

    // Which lane and which mark's value each range takes: worked out from the ranges alone, so
    // that it can be done on any thread. An empty range, one past `length`, or one the lanes
    // have no room for, gets no place.
    struct Plan {
        QList<qint8> laneOf;
        // From 1; equal ranges share one; 0 for no place.
        QList<int> valueOf;
        int values = 0;
        int lanes = 0;
    };
    static Plan plan(const QList<ui::Utf8Range>& ranges, qsizetype length);

    // Marks each range (bytes of the text as it is now), in place of those marked before;
    // place i is ranges[i].
    void mark(const QList<ui::Utf8Range>& ranges);
    // The same in steps: the places of `plan`, none marked yet, in place of those marked
    // before; then each place marked where its range stands now, one fill() at a time.
    void begin(Plan plan);
    // The same with the places marked before left where they are, to be cleared a range at a
    // time (clearRange()) ahead of the fills there.
    void beginInPlace(Plan plan);
    void clearRange(qsizetype from, qsizetype to);
    void fill(int index, ui::Utf8Range range);
    void clear();

    // Where place `index` stands now; invalid when it has none, or all its text was deleted.
    ui::Utf8Range where(int index) const;

private:
    void sweep() const;

    QsciScintilla* m_editor;
    // How many indicators the places take: overlapping places go on indicators of their own.
    int m_lanes = 0;
    // The lanes that may still hold places marked before the last beginInPlace().
    int m_oldLanes = 0;
    // For each place, its lane, and its mark's value (from 1; equal ranges share one), or 0
    // for none.
    QList<qint8> m_laneOf;
    QList<int> m_valueOf;
    int m_values = 0;
    // Where each value's marks stand, as last read from the editor; read again after a change.
    mutable QList<ui::Utf8Range> m_now;
    mutable bool m_read = false;
};

} // namespace qtui
