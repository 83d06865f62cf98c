#pragma once

#include <QByteArrayView>

namespace document {

// How many line ends of each kind a text holds: CR LF, a lone LF, a lone CR.
struct LineEndCounts {
    qint64 crLf = 0;
    qint64 lf = 0;
    qint64 cr = 0;

    LineEndCounts& operator+=(const LineEndCounts& other)
    {
        crLf += other.crLf;
        lf += other.lf;
        cr += other.cr;
        return *this;
    }
    LineEndCounts& operator-=(const LineEndCounts& other)
    {
        crLf -= other.crLf;
        lf -= other.lf;
        cr -= other.cr;
        return *this;
    }
    friend bool operator==(const LineEndCounts&, const LineEndCounts&) = default;
};

// The line ends of `bytes` taken on their own: a CR at its end and an LF at its start count as
// lone, whatever stands beside them outside it.
LineEndCounts countLineEnds(QByteArrayView bytes);

enum class LineEnd { CrLf, Lf, Cr };

// What a new line gets: the kind the text uses most; CR LF, the database's own, where the text
// has no line end yet or where CR LF is as common as another kind.
LineEnd mostUsedLineEnd(const LineEndCounts& counts);

// Whether the text holds line ends of more than one kind.
bool mixedLineEnds(const LineEndCounts& counts);

// The line ends of `bytes` with the byte before it and the byte after it (NUL where there is
// none) taken in: what an edit is counted by, before and after it, so that a CR LF split or
// joined at its edges counts right.
LineEndCounts countLineEnds(char before, QByteArrayView bytes, char after);

} // namespace document
