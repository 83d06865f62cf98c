#pragma once

#include "check/database_checker.h"
#include "ui/original_area.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <memory>
#include <thread>

namespace ui {
class ListControl;
} // namespace ui

namespace qtui {

class FindingMarks;
class FindingPlaces;
class ScintillaOriginalArea;

// The check of the original area's text, on a thread of its own over a copy of the text, and
// the findings of the last check that saw the text as it stands. Each finding's place is marked
// in the area and follows the edits since; where the check runs as the user types, the
// findings are also shown in the text (underlined, a mark beside the line). Nothing in the text
// is changed by it.
class TextCheck : public QObject {
    Q_OBJECT

public:
    // How long the text rests before it is checked again as the user types.
    static constexpr int kRestMs = 500;

    // `itemHeaders`: the item list's headers (List1B).
    TextCheck(ScintillaOriginalArea& area, const ui::ListControl& itemHeaders,
              QObject* parent = nullptr);
    ~TextCheck() override;

    // The check as the user types: the text is checked once it has rested for kRestMs, and
    // the findings are shown in it. Off: only checkNow() checks, and nothing is shown in the
    // text.
    void setLive(bool live);
    bool isLive() const { return m_live; }

    // Checks the text as it stands now: at once, or as soon as the check that runs has ended.
    void checkNow();
    bool isChecking() const { return m_worker.joinable() && m_running; }
    // Nothing waits to be done: no rest being waited out, no check running, no marks of the
    // last one still being made or cleared.
    bool isIdle() const { return !m_rest.isActive() && !m_running && !m_marking; }
    // Ends a rest being waited out at once, as if the user had paused long enough: for a
    // benchmark that times each step apart from the check it starts, and cannot wait half a
    // second at every step.
    void endRest();

    // The findings of the last check, in the text's order; place i is finding i's.
    const QList<check::Finding>& findings() const { return m_findings; }
    // Where finding `index` stands in the text now; invalid when its text is gone.
    ui::Utf8Range where(int index) const;
    // The findings whose text holds the byte at `position`, as the text stands now.
    QList<int> findingsAt(qsizetype position) const;
    // The next (+1) or previous (-1) finding in the text's order from `position`, round at the
    // ends, passing over those whose text is gone; -1 when there is none. Of findings that
    // start at the same byte, the one numbered `after` (-1: none) comes before those with
    // higher numbers.
    int nextFrom(qsizetype position, int after, int direction) const;
    // Selects the next (+1) or previous (-1) finding from the caret in the text's order, or
    // from the finding the last step selected while it stays selected. Whether there was one.
    bool step(int direction);

signals:
    // A check has started on the text as it stands.
    void started();
    // The findings of a check of the text as it stands are about to take the place of those
    // held, which are still there to be read.
    void replacing();
    // The findings of a check of the text as it stands are held.
    void checked();

private:
    class CopyHold;
    enum class Ended;
    struct Outcome;
    struct Marking;
    static Outcome copyAndCheck(CopyHold& hold, const char* from, qsizetype size,
                                const check::Vocabulary& vocabulary, const QStringList& headers);
    void textChanged();
    void start();
    void finished(quint64 edit, Outcome outcome);
    void markSlice();
    void clearPiece();

    ScintillaOriginalArea& m_area;
    const ui::ListControl& m_itemHeaders;
    const check::Vocabulary m_vocabulary;
    FindingPlaces* m_places = nullptr;
    FindingMarks* m_marks = nullptr;
    QTimer m_rest;
    bool m_live = false;
    bool m_running = false;
    // Asked for by checkNow(): once a check of the text as it stands has ended, its findings
    // are taken whether or not the check runs as the user types.
    bool m_asked = false;
    // Counts the text's changes: a check whose copy is older than the last change is of no use.
    quint64 m_edits = 0;
    QList<check::Finding> m_findings;
    // The findings' marks still being made, when they are.
    std::unique_ptr<Marking> m_marking;
    // The finding the last step() selected.
    int m_stepped = -1;
    std::thread m_worker;
};

} // namespace qtui
