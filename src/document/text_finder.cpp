/*
 * Searches the area's UTF-8 buffer by byte offsets and hands the ranges found back to the area to
 * select or replace. The free functions build the backward search, the match list and the count on
 * repeated calls of findUtf8. The TextFinder methods read the current selection at each call to
 * decide where to start, what to replace and which match is current, so they keep no search state
 * of their own.
 */
#include "document/text_finder.h"

#include "ui/original_area.h"

namespace document {

namespace {

ui::Utf8Range toArea(ByteRange range)
{
    return {range.start, range.end};
}

// Whether the bytes hold a line end.
bool spansLines(QByteArrayView bytes)
{
    return bytes.contains('\n') || bytes.contains('\r');
}

} // namespace

ByteRange findPreviousUtf8(QByteArrayView text, QByteArrayView what, MatchRule rule,
                           qsizetype before)
{
    before = qBound<qsizetype>(0, before, text.size());
    // Pieces of growing size, from the nearest one back: each one's matches start in it, so
    // no place is looked at twice.
    qsizetype piece = 64 * 1024;
    // With `before` at 200 KiB the pieces are 136 to 200, 8 to 136 and 0 to 8 KiB.
    for (qsizetype to = before; to > 0; piece *= 2) {
        const qsizetype from = qMax<qsizetype>(0, to - piece);
        ByteRange last;
        for (ByteRange found = findUtf8(text, what, rule, from, to); found.isValid();
             found = findUtf8(text, what, rule, found.start + 1, to)) {
            // `to` limits only where a match starts. Looking for "aa" in "aaa" before byte 2, the
            // match 1-3 is dropped and 0-2 kept.
            if (found.end <= before)
                last = found;
        }
        if (last.isValid())
            return last;
        to = from;
    }
    return {};
}

QList<ByteRange> matchesUtf8(QByteArrayView text, QByteArrayView what, MatchRule rule,
                             qsizetype from, qsizetype to)
{
    QList<ByteRange> matches;
    for (ByteRange found = findUtf8(text, what, rule, from, to); found.isValid() && found.end <= to;
         found = findUtf8(text, what, rule, found.end, to))
        matches.append(found);
    return matches;
}

MatchCount countUtf8(QByteArrayView text, QByteArrayView what, MatchRule rule, qsizetype selected)
{
    MatchCount count;
    for (ByteRange found = findUtf8(text, what, rule); found.isValid();
         found = findUtf8(text, what, rule, found.end)) {
        ++count.total;
        if (found.start == selected)
            count.ordinal = count.total;
    }
    return count;
}

TextFinder::Outcome TextFinder::findNext(const FindRequest& request)
{
    const QByteArray what = request.what.toUtf8();
    // The area's buffer as it lies, not a copy (see OriginalArea::utf8Text()).
    const QByteArray text = m_area.utf8Text();
    const ui::Utf8Range selection = m_area.selectionUtf8();
    ByteRange found;
    Outcome outcome = Outcome::Found;
    if (request.upward) {
        found = findPreviousUtf8(text, what, request.rule, selection.start);
        if (!found.isValid()) {
            found = findPreviousUtf8(text, what, request.rule, text.size());
            outcome = Outcome::Wrapped;
        }
    } else {
        found = findUtf8(text, what, request.rule, selection.end);
        if (!found.isValid()) {
            // Takes the starts the first search left out, those before the selection's end, so a
            // lone match that is already selected is found again as Wrapped.
            found = findUtf8(text, what, request.rule, 0, selection.end);
            outcome = Outcome::Wrapped;
        }
    }
    if (!found.isValid())
        return Outcome::NotFound;
    m_area.showUtf8(toArea(found));
    return outcome;
}

TextFinder::Outcome TextFinder::replace(const FindRequest& request, const QString& with)
{
    if (isMatchSelected(request))
        m_area.replaceUtf8({m_area.selectionUtf8()}, with.toUtf8());
    return findNext(request);
}

qsizetype TextFinder::replaceAll(const FindRequest& request, const QString& with)
{
    // The area's buffer as it lies, not a copy (see OriginalArea::utf8Text()).
    const QByteArray text = m_area.utf8Text();
    ui::Utf8Range scope = m_area.selectionUtf8();
    // An empty selection holds no line end either, so a bare caret means the whole text.
    if (!spansLines(text.sliced(scope.start, scope.end - scope.start)))
        scope = {0, text.size()};
    // All ranges are offsets into the unedited text, so they are gathered before the single call
    // that changes it.
    const QList<ByteRange> found =
        matchesUtf8(text, request.what.toUtf8(), request.rule, scope.start, scope.end);
    if (found.isEmpty())
        return 0;
    QList<ui::Utf8Range> ranges;
    ranges.reserve(found.size());
    for (const ByteRange& range : found)
        ranges.append(toArea(range));
    m_area.replaceUtf8(ranges, with.toUtf8());
    return found.size();
}

MatchCount TextFinder::count(const FindRequest& request) const
{
    MatchCount counted = countUtf8(m_area.utf8Text(), request.what.toUtf8(), request.rule,
                                   m_area.selectionUtf8().start);
    // countUtf8 compares starts only; a bare caret in front of a match must not count as having it
    // selected.
    if (!isMatchSelected(request))
        counted.ordinal = 0;
    return counted;
}

// Whether the selection is one match, whole.
bool TextFinder::isMatchSelected(const FindRequest& request) const
{
    const QByteArray text = m_area.utf8Text();
    const ui::Utf8Range selection = m_area.selectionUtf8();
    // The one-byte range lets a match start only at the selection's start, yet run past it; at the
    // end of the text the range is empty and nothing matches.
    const ByteRange here =
        findUtf8(text, request.what.toUtf8(), request.rule, selection.start, selection.start + 1);
    return here.isValid() && here.end == selection.end;
}

void TextFinder::goToLine(int number)
{
    // Of 10 lines, 0 goes to index 0 and 50 to index 9.
    m_area.goToLine(qBound(1, number, m_area.lineCount()) - 1);
}

} // namespace document
