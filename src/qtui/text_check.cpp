#include "qtui/text_check.h"

#include "check/finding_extent.h"
#include "qtui/finding_marks.h"
#include "qtui/finding_places.h"
#include "qtui/scintilla_original_area.h"
#include "script/line_form.h"
#include "ui/list_control.h"

#include <Qsci/qsciscintilla.h>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <numeric>
#include <system_error>
#include <tuple>
#include <vector>

namespace qtui {

namespace {

using Sci = QsciScintillaBase;

// What a change of the text waits for at most while the worker copies the text.
constexpr qsizetype kCopyPiece = 1 << 20;

} // namespace

// The area's buffer, read where it lies until the worker has copied it. The text's next change
// stops the copy, which is of no use any more, and waits only for the piece being copied.
class TextCheck::CopyHold {
public:
    void stopAndWait()
    {
        m_stop.store(true, std::memory_order_relaxed);
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_released; });
    }
    bool stopAsked() const { return m_stop.load(std::memory_order_relaxed); }
    void release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_done.notify_all();
    }

private:
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_released = false;
};

enum class TextCheck::Ended { Checked, TextChanged, NoMemory };

struct TextCheck::Outcome {
    Ended ended = Ended::Checked;
    QList<check::Finding> findings;
    QList<ui::Utf8Range> ranges;
    // Worked out beside the check, so that the window only fills in the marks.
    FindingPlaces::Plan plan;
    // The findings by where they start.
    QList<int> byStart;
};

// The marks of a check's findings being filled in, and those of the check before cleared, a
// slice at a time, so that even hundreds of thousands of findings never hold the window; those
// in view first. The old marks are cleared a piece of text at a time from the first line in
// view on, round to it, and a finding is marked once all its text is cleared. The edits made
// meanwhile move what is still to be marked as the editor moves what is marked.
struct TextCheck::Marking {
    struct Edit {
        qsizetype position;
        qsizetype length;
        bool inserted;

        qsizetype moved(qsizetype at, bool isEnd) const
        {
            if (inserted)
                return at > position || (!isEnd && at == position) ? at + length : at;
            return at <= position ? at : at >= position + length ? at - length : position;
        }
    };
    QList<ui::Utf8Range> ranges;
    QList<int> byStart;
    qsizetype first = 0;
    qsizetype done = 0;
    std::vector<Edit> edits;
    // The old marks are cleared from `top` to the text's end, then from its start (`wrapped`)
    // up to `top`; `clearedTo` is how far, in the text as it is now.
    qsizetype top = 0;
    qsizetype clearedTo = 0;
    bool wrapped = false;
    bool clearedAll = false;

    ui::Utf8Range now(ui::Utf8Range range) const
    {
        for (const Edit& e : edits)
            range = {e.moved(range.start, false), e.moved(range.end, true)};
        return range;
    }
    void follow(const Edit& e)
    {
        edits.push_back(e);
        top = e.moved(top, false);
        // What is typed where the clearing stands is still to be cleared.
        clearedTo = e.moved(clearedTo, true);
    }
    bool isCleared(ui::Utf8Range range) const
    {
        if (clearedAll || !range.isValid() || range.end <= range.start)
            return true;
        if (!wrapped)
            return range.start >= top && range.end <= clearedTo;
        return range.start >= top || range.end <= clearedTo;
    }
};

TextCheck::TextCheck(ScintillaOriginalArea& area, const ui::ListControl& itemHeaders,
                     QObject* parent)
    : QObject(parent), m_area(area),
      m_itemHeaders(itemHeaders), m_vocabulary{script::eventNames(), script::lineFirstWords()},
      m_places(new FindingPlaces(area.editor())), m_marks(new FindingMarks(area.editor()))
{
    m_rest.setSingleShot(true);
    m_rest.setInterval(kRestMs);
    connect(&m_rest, &QTimer::timeout, this, [this] {
        // A check that runs now has a copy older than the last change: it starts again when it
        // ends.
        if (!m_running)
            start();
    });
    connect(&m_area, &ui::OriginalArea::textChanged, this, &TextCheck::textChanged);
    // The area asks for the notifications before each change, which carry what marks still to
    // be made need to follow it.
    connect(m_area.editor(), &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                if (m_marking && (type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE)))
                    m_marking->follow({position, length, (type & Sci::SC_MOD_BEFOREINSERT) != 0});
            });
}

TextCheck::~TextCheck()
{
    m_marking.reset();
    if (m_worker.joinable())
        m_worker.join();
}

void TextCheck::endRest()
{
    if (!m_rest.isActive())
        return;
    m_rest.stop();
    if (!m_running)
        start();
}

void TextCheck::setLive(bool live)
{
    if (live == m_live)
        return;
    m_live = live;
    if (!live) {
        m_rest.stop();
        m_marks->clear();
        return;
    }
    // What is held is shown at once, where it still names the text as it stands; the check
    // follows.
    m_marks->showMargin();
    if (!m_findings.isEmpty())
        m_marks->show(m_findings, *m_places);
    if (!m_running)
        start();
}

void TextCheck::textChanged()
{
    ++m_edits;
    if (m_live)
        m_rest.start();
}

void TextCheck::checkNow()
{
    m_asked = true;
    if (!m_running)
        start();
}

// Copies the text from the area's buffer, `size` bytes at `from`, and checks the copy.
TextCheck::Outcome TextCheck::copyAndCheck(CopyHold& hold, const char* from, qsizetype size,
                                           const check::Vocabulary& vocabulary,
                                           const QStringList& headers)
{
    Outcome outcome;
    try {
        QByteArray text(size, Qt::Uninitialized);
        for (qsizetype at = 0; at < size && outcome.ended == Ended::Checked; at += kCopyPiece) {
            if (hold.stopAsked())
                outcome.ended = Ended::TextChanged;
            else
                std::memcpy(text.data() + at, from + at, size_t(qMin(kCopyPiece, size - at)));
        }
        hold.release();
        if (outcome.ended != Ended::Checked)
            return outcome;
        outcome.findings = check::checkDatabase(text, vocabulary, headers);
        const QList<check::Extent> extents = check::findingExtents(outcome.findings, text);
        outcome.ranges.reserve(extents.size());
        for (const check::Extent& e : extents)
            outcome.ranges.append(ui::Utf8Range{e.start, e.end});
        outcome.plan = FindingPlaces::plan(outcome.ranges, size);
        outcome.byStart.resize(outcome.ranges.size());
        std::iota(outcome.byStart.begin(), outcome.byStart.end(), 0);
        std::stable_sort(
            outcome.byStart.begin(), outcome.byStart.end(),
            [&ranges = outcome.ranges](int a, int b) { return ranges[a].start < ranges[b].start; });
    } catch (const std::bad_alloc&) {
        hold.release();
        outcome = {};
        outcome.ended = Ended::NoMemory;
    }
    return outcome;
}

void TextCheck::start()
{
    if (m_worker.joinable())
        m_worker.join();
    m_running = true;
    m_rest.stop();
    const quint64 edit = m_edits;
    // Only the buffer's place is taken here: the copy is the worker's, so that the window goes
    // on at once even on a database of tens of megabytes.
    auto hold = std::make_shared<CopyHold>();
    m_area.beforeNextChange([hold] { hold->stopAndWait(); });
    const QByteArray shown = m_area.utf8Text();
    const QStringList headers = m_itemHeaders.rows();
    emit started();
    try {
        m_worker = std::thread([this, hold, from = shown.constData(), size = shown.size(), headers,
                                vocabulary = m_vocabulary, edit] {
            auto outcome =
                std::make_shared<Outcome>(copyAndCheck(*hold, from, size, vocabulary, headers));
            // Delivered on the window's thread; dropped with this if it goes first.
            QMetaObject::invokeMethod(
                this, [this, edit, outcome] { finished(edit, std::move(*outcome)); },
                Qt::QueuedConnection);
        });
        return;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    // No thread to be had (the user's limit of processes): a check the user asked for is made
    // here, as F7 made it before it had a thread; one as the user types is left out, since it
    // would hold the window at every pause.
    if (!m_asked) {
        hold->release();
        m_running = false;
        return;
    }
    finished(edit, copyAndCheck(*hold, shown.constData(), shown.size(), m_vocabulary, headers));
}

void TextCheck::finished(quint64 edit, Outcome outcome)
{
    m_running = false;
    if (m_worker.joinable())
        m_worker.join();
    if (outcome.ended == Ended::NoMemory) {
        // Tried again at the next change, not at once: memory is short now.
        m_asked = false;
        return;
    }
    if (outcome.ended == Ended::TextChanged || edit != m_edits) {
        // An edit during the check: it starts again on the text as it is now, at once when it
        // was asked for, else once the text has rested.
        if (m_asked || (m_live && !m_rest.isActive()))
            start();
        return;
    }
    m_asked = false;
    emit replacing();
    // The findings before are given back in an event of their own: hundreds of thousands of
    // texts freed are a pause of their own.
    QTimer::singleShot(0, this, [old = std::exchange(m_findings, std::move(outcome.findings))] {});
    m_places->beginInPlace(std::move(outcome.plan));
    if (m_live)
        m_marks->showMargin();
    else
        m_marks->clear();
    m_marking = std::make_unique<Marking>();
    m_marking->ranges = std::move(outcome.ranges);
    m_marking->byStart = std::move(outcome.byStart);
    // From the first line in view, round to it.
    QsciScintilla* editor = m_area.editor();
    const long top = editor->SendScintilla(
        Sci::SCI_POSITIONFROMLINE,
        static_cast<unsigned long>(editor->SendScintilla(
            Sci::SCI_DOCLINEFROMVISIBLE,
            static_cast<unsigned long>(editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE)))));
    const QList<int>& byStart = m_marking->byStart;
    const QList<ui::Utf8Range>& ranges = m_marking->ranges;
    m_marking->first =
        std::partition_point(byStart.begin(), byStart.end(),
                             [&ranges, top](int i) { return ranges[i].start < top; }) -
        byStart.begin();
    m_marking->top = m_marking->clearedTo = top;
    markSlice();
    // The places are known from the check itself until the marks are all made (where()).
    emit checked();
}

// Clears the old marks of the next piece of text, whole lines of about kClearPiece bytes.
void TextCheck::clearPiece()
{
    constexpr qsizetype kClearPiece = 64 * 1024;
    Marking& marking = *m_marking;
    QsciScintilla* editor = m_area.editor();
    const qsizetype length = editor->length();
    const qsizetype limit = marking.wrapped ? qMin(marking.top, length) : length;
    const qsizetype from = qMin(marking.clearedTo, limit);
    qsizetype to = limit;
    if (from + kClearPiece < limit) {
        const long line = editor->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                                static_cast<unsigned long>(from + kClearPiece));
        to = qMin(limit, qsizetype(editor->SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                                         static_cast<unsigned long>(line + 1))));
        if (to <= from)
            to = limit;
    }
    m_places->clearRange(from, to);
    if (m_live)
        m_marks->clearRange(from, to);
    marking.clearedTo = to;
    if (marking.wrapped) {
        marking.clearedAll = to >= limit;
    } else if (to >= length) {
        marking.wrapped = true;
        marking.clearedTo = 0;
        marking.clearedAll = marking.top <= 0;
    }
}

// A few milliseconds of marks at a time; the window's events come between two slices.
void TextCheck::markSlice()
{
    constexpr qint64 kSliceNs = 4'000'000;
    Marking& marking = *m_marking;
    const qsizetype count = marking.byStart.size();
    QElapsedTimer slice;
    slice.start();
    while (marking.done < count || !marking.clearedAll) {
        if (marking.done == count) {
            clearPiece();
        } else {
            const int index = marking.byStart[(marking.first + marking.done) % count];
            const ui::Utf8Range range = marking.now(marking.ranges[index]);
            if (!marking.isCleared(range)) {
                clearPiece();
            } else {
                m_places->fill(index, range);
                if (m_live)
                    m_marks->fill(check::severityOf(m_findings[index].kind), range);
                if (++marking.done % 256 != 0)
                    continue;
            }
        }
        if (slice.nsecsElapsed() > kSliceNs)
            break;
    }
    if (marking.done < count || !marking.clearedAll) {
        QTimer::singleShot(0, this, [this, job = m_marking.get()] {
            if (m_marking.get() == job)
                markSlice();
        });
        return;
    }
    m_marking.reset();
}

ui::Utf8Range TextCheck::where(int index) const
{
    if (!m_marking)
        return m_places->where(index);
    if (index < 0 || index >= m_marking->ranges.size())
        return {};
    const ui::Utf8Range now = m_marking->now(m_marking->ranges[index]);
    return now.isValid() && now.end > now.start ? now : ui::Utf8Range{};
}

QList<int> TextCheck::findingsAt(qsizetype position) const
{
    QList<int> found;
    for (int i = 0; i < m_findings.size(); ++i) {
        const ui::Utf8Range place = where(i);
        if (place.isValid() && place.start <= position && position < place.end)
            found.append(i);
    }
    return found;
}

int TextCheck::nextFrom(qsizetype position, int after, int direction) const
{
    // Findings in the text's order by where they start, those that start together by their
    // number: the next after (position, after) or the last before it, round at the ends.
    using Key = std::tuple<qsizetype, int>;
    const Key from{position, after};
    int best = -1;
    int round = -1;
    Key bestKey;
    Key roundKey;
    for (int i = 0; i < m_findings.size(); ++i) {
        const ui::Utf8Range place = where(i);
        if (!place.isValid())
            continue;
        const Key key{place.start, i};
        const bool onward = direction > 0 ? from < key : key < from;
        const auto better = [direction](const Key& a, const Key& b) {
            return direction > 0 ? a < b : b < a;
        };
        if (onward && (best < 0 || better(key, bestKey))) {
            best = i;
            bestKey = key;
        }
        if (round < 0 || better(key, roundKey)) {
            round = i;
            roundKey = key;
        }
    }
    return best >= 0 ? best : round;
}

bool TextCheck::step(int direction)
{
    const ui::Utf8Range selected = m_area.selectionUtf8();
    // Where the last step went, while that finding is still what is selected.
    const bool onLast =
        m_stepped >= 0 && m_stepped < m_findings.size() && where(m_stepped) == selected;
    const qsizetype caret =
        onLast ? selected.start
               : m_area.editor()->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    const int next = nextFrom(caret, onLast ? m_stepped : -1, direction);
    if (next < 0)
        return false;
    m_stepped = next;
    m_area.showUtf8(where(next));
    return true;
}

} // namespace qtui
