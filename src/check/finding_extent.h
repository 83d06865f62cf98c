#pragma once

#include "check/finding.h"

#include <QByteArrayView>
#include <QList>

namespace check {

// Bytes of a line, from `start` to just before `end`.
struct Extent {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

// What a finding names on its line, in bytes of that line's UTF-8 (without its line end): from
// its column to the end of what it is about: the word, the header or the character it names, a
// comment's "/*", an event's header up to its colon, a stray line's text without trailing
// blanks. So that a jump to it marks that much, never the whole line. At least one character
// where the column stands on the line; empty at the line's end.
Extent findingExtent(const Finding& finding, QByteArrayView line);

// The column just after that extent, counted as the finding's column is (UTF-16 units, from 1):
// where a region that a CI page or another editor marks ends.
int endColumn(const Finding& finding, QByteArrayView line);

// The same for each finding of a check of `text` (lines ending in CR LF, LF or CR, as the check
// reads them), in bytes of the whole text; an empty extent at 0 for a line the text has not.
// In one pass over the text, whatever the findings' order.
QList<Extent> findingExtents(const QList<Finding>& findings, QByteArrayView text);

} // namespace check
