#pragma once

#include "document/whole_word.h"

#include <QList>
#include <QString>

namespace ui {
class OriginalArea;
} // namespace ui

namespace document {

// The last match of `what` by `rule` that ends at byte `before` or earlier; an invalid range
// when there is none. Looks back from `before` a piece at a time, so that a match close
// above the caret costs what a match close below it does.
ByteRange findPreviousUtf8(QByteArrayView text, QByteArrayView what, MatchRule rule,
                           qsizetype before);

// Every match from byte `from` on that ends at byte `to` or earlier, one after the other without
// overlapping, as a replacement of them all takes them.
QList<ByteRange> matchesUtf8(QByteArrayView text, QByteArrayView what, MatchRule rule,
                             qsizetype from, qsizetype to);

// How many matches the whole text holds, and which of them starts at byte `selected` (from 1;
// 0 when none does).
struct MatchCount {
    qsizetype total = 0;
    qsizetype ordinal = 0;
    friend bool operator==(const MatchCount&, const MatchCount&) = default;
};
MatchCount countUtf8(QByteArrayView text, QByteArrayView what, MatchRule rule, qsizetype selected);

// What the user looks for, and which way.
struct FindRequest {
    QString what;
    MatchRule rule;
    bool upward = false;
};

// Find, replace and replace all in the original area, from its selection, over its buffer in
// place.
class TextFinder {
public:
    enum class Outcome {
        Found,
        // Found after going on from the other end of the text.
        Wrapped,
        NotFound,
    };

    explicit TextFinder(ui::OriginalArea& area) : m_area(area) {}

    // The next match after the selection (above it when upward), going on from the other end
    // of the text when there is none that way; selected and shown when found.
    Outcome findNext(const FindRequest& request);
    // Replaces the selection when it is a match, then finds the next one.
    Outcome replace(const FindRequest& request, const QString& with);
    // Replaces every match of the selection when it spans lines, else of the whole text, as
    // one undo step; how many were replaced.
    qsizetype replaceAll(const FindRequest& request, const QString& with);
    // The matches of the whole text, and which one is selected.
    MatchCount count(const FindRequest& request) const;

    // Caret at the start of line `number` (from 1, kept within the text's lines), shown.
    void goToLine(int number);

private:
    bool isMatchSelected(const FindRequest& request) const;

    ui::OriginalArea& m_area;
};

} // namespace document
