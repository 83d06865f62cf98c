#pragma once

#include "check/script_reader.h"

#include <QColor>
#include <QObject>

#include <vector>

class QsciScintilla;

namespace qtui {

// The colour a style of the script is shown in on `background`: a colour of its own, darkened
// or lightened as far as it must be to read there (a contrast of at least 4.5 : 1). Plain text
// and kept bytes have none: they keep the area's own text colour.
QColor scriptColour(check::ScriptStyle style, const QColor& background);

// The contrast of two colours as the accessibility guidelines reckon it, from 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// The original area read as a script, as Scintilla asks for it: the lines about to be shown
// are read from the nearest earlier line whose state is known (each line keeps the state it
// leaves, the /* comment that runs on among it), and given their colours and fold levels.
//
// The area's document keeps no style bytes, which would double what a large database holds:
// the colours are one text-colour indicator whose value is the colour, laid over the lines
// shown and over no others. Lines that Scintilla needs read but nobody sees (a jump to the end,
// a fold of everything) are read for their states and folds alone, and coloured when they come
// into view. None of this is an edit: the text, the undo history and the modified state stay
// as they are, and the area's change notifications do not carry it.
class ScriptLexer : public QObject {
    Q_OBJECT

public:
    // The indicator the colours take; the area's other indicators keep clear of it.
    static constexpr int kColourIndicator = 30;
    // A line is coloured up to here: past it, a line (a database whose line ends were lost) is
    // read no further and stays plain, and its state is that of the part read.
    static constexpr long kLineBytesRead = 16 * 1024;

    ScriptLexer(QsciScintilla* editor, const check::ScriptReader& reader,
                QObject* parent = nullptr);

    void setColoured(bool coloured);
    bool coloured() const { return m_coloured; }

    // Reads the lines up to `position` now, as Scintilla would before showing them.
    void readThrough(long position);
    // The reader's state at the start of `line` (from 0), the lines before it read first where
    // they are not yet: what a tip or a command needs to read that line as the script does.
    check::LineState stateBefore(long line);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The document lines shown now, in order.
    std::vector<long> shownLines() const;
    void onStyleNeeded(long position);
    // The bytes of `line`, which begins at `start`, up to kLineBytesRead of them; `next`: where
    // the line after it begins.
    QByteArrayView lineBytes(long line, long start, long& next);
    // Reads `line` (`bytes`, at `start`) from `before`, keeps the state it leaves and its fold
    // level, and colours it when `colour`. Returns its state.
    int readLine(long line, long start, QByteArrayView bytes, int before, bool colour);
    void colourLine(long start, QByteArrayView bytes, const check::ScriptStyle* styles);
    void colourShown();
    void nextGeneration();
    // The colours for the area's background as it is now.
    void followBackground();

    QsciScintilla* m_editor;
    const check::ScriptReader& m_reader;
    bool m_coloured = true;
    // Which colouring a line's colours belong to, kept in its state beside the reader's: a line
    // of another (before colours were turned off, or never) is to be coloured afresh.
    int m_generation = 1;
    QColor m_background;
    // Scintilla's colour for each style, or -1 for none.
    long m_colours[check::kScriptStyleCount] = {};
    // A copy of the text from m_chunkStart on, read a piece at a time: a pointer into the buffer
    // would move its gap, under a reader of the text on another thread.
    QByteArray m_chunk;
    long m_chunkStart = -1;
    long m_length = 0;
    QByteArray m_styles;
};

} // namespace qtui
