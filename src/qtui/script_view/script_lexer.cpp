/*
 * Reads the editor's lines through the script reader and hands Scintilla their states, fold levels
 * and colours. Two paths lead to readLine(): Scintilla's request for styling, which reads on from
 * where reading last ended, and the viewport's paint event, which colours shown lines that were
 * read without colours. Each line starts from the state kept for the line before it, so reading
 * goes in order from the top. The state also carries a colouring generation, by which the paint
 * path tells which lines are still to be coloured. Both paths must reset the text copy and its
 * length before they call lineBytes().
 */
#include "qtui/script_view/script_lexer.h"

#include "qtui/script_view/scintilla_text_range.h"

#include <QEvent>
#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cmath>

namespace qtui {

namespace {

using Sci = QsciScintillaBase;
using check::ScriptStyle;

// Scintilla's flag for an indicator whose value is the colour it gives the text.
constexpr unsigned long kValueIsColour = 1;
// A line's state: the reader's in the low bits, the generation of its colours above them.
constexpr int kReaderBits = 0xFFFF;
// Generation 3 over a reader's state of 5 is kept as 0x30005. Generation 0 marks a line that has
// no colours, so the reader's state must stay within its 16 bits.
constexpr int kGenerationShift = 16;
constexpr int kGenerations = 0xFF;

using TextRange = ScintillaTextRange;

// Styles without an entry in the table below get no colour of their own.
struct Colour {
    ScriptStyle style;
    QRgb rgb;
};

// Each readable on white by itself; scriptColour() moves them on another background.
constexpr Colour kColours[] = {
    {ScriptStyle::Comment, 0x2E7D32},     {ScriptStyle::ItemHeader, 0xB71C1C},
    {ScriptStyle::BlockHeader, 0x6A1B9A}, {ScriptStyle::Event, 0x1565C0},
    {ScriptStyle::Return, 0x1565C0},      {ScriptStyle::Control, 0x9A4D00},
    {ScriptStyle::Keyword, 0x00695C},     {ScriptStyle::Variable, 0xAD1457},
    {ScriptStyle::Number, 0xBF360C},      {ScriptStyle::String, 0x7A5C00},
};

// Relative luminance, from 0 for black to 1 for white: the sRGB channels are made linear first,
// then weighted by how bright each looks.
double luminance(const QColor& colour)
{
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// Red goes into the lowest byte, as Scintilla wants it: 0x2E7D32 becomes 0x327D2E.
long bgr(const QColor& colour)
{
    return long(colour.red()) | long(colour.green()) << 8 | long(colour.blue()) << 16;
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter one goes on top, so the order of the arguments does not matter; black and white
    // give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor scriptColour(ScriptStyle style, const QColor& background)
{
    const auto found = std::find_if(std::begin(kColours), std::end(kColours),
                                    [style](const Colour& c) { return c.style == style; });
    if (found == std::end(kColours))
        return {};
    QColor colour = QColor::fromRgb(found->rgb);
    // Towards black on a light background, towards white on a dark one, a step at a time.
    const QColor goal = luminance(background) > 0.18 ? QColor(Qt::black) : QColor(Qt::white);
    // Each step mixes 5% more of the goal into the table's colour, not into the last mixture, and
    // step 20 is the goal itself. That is enough on any background: at the 0.18 where the goal
    // changes, black has a contrast of 4.6 and white of about 4.57.
    for (int step = 1; contrastRatio(colour, background) < 4.5 && step <= 20; ++step) {
        const double t = step / 20.0;
        const QColor base = QColor::fromRgb(found->rgb);
        colour.setRgbF(float(base.redF() * (1 - t) + goal.redF() * t),
                       float(base.greenF() * (1 - t) + goal.greenF() * t),
                       float(base.blueF() * (1 - t) + goal.blueF() * t));
    }
    return colour;
}

ScriptLexer::ScriptLexer(QsciScintilla* editor, const check::ScriptReader& reader, QObject* parent)
    : QObject(parent), m_editor(editor), m_reader(reader)
{
    // With the container as lexer, Scintilla asks for styling through SCN_STYLENEEDED instead of
    // doing it itself.
    m_editor->SendScintilla(Sci::SCI_SETLEXER, static_cast<unsigned long>(Sci::SCLEX_CONTAINER));
    m_editor->SendScintilla(Sci::SCI_INDICSETSTYLE, static_cast<unsigned long>(kColourIndicator),
                            static_cast<long>(Sci::INDIC_TEXTFORE));
    m_editor->SendScintilla(Sci::SCI_INDICSETFLAGS, static_cast<unsigned long>(kColourIndicator),
                            static_cast<long>(kValueIsColour));
    // Fills m_colours before any line is coloured; m_background is still invalid, so this first
    // call does not return early.
    followBackground();
    connect(m_editor, &QsciScintillaBase::SCN_STYLENEEDED, this,
            [this](int position) { onStyleNeeded(position); });
    // Lines read before, while nobody saw them, are coloured as they come into view: just
    // before the view paints them.
    m_editor->viewport()->installEventFilter(this);
}

void ScriptLexer::followBackground()
{
    // Scintilla gives the colour as BGR.
    const long back = m_editor->SendScintilla(Sci::SCI_STYLEGETBACK,
                                              static_cast<unsigned long>(Sci::STYLE_DEFAULT));
    const QColor background(int(back & 0xFF), int(back >> 8 & 0xFF), int(back >> 16 & 0xFF));
    // Called at each paint while colours are on, so the colours are worked out again only for a
    // new background.
    if (background == m_background)
        return;
    m_background = background;
    for (int style = 0; style < check::kScriptStyleCount; ++style) {
        const QColor colour = scriptColour(ScriptStyle(style), background);
        m_colours[style] = colour.isValid() ? bgr(colour) : -1;
    }
}

// Either way the generation moves on, so colours laid before no longer count, and the repaint
// asked for brings the shown lines to colourShown().
void ScriptLexer::setColoured(bool coloured)
{
    if (coloured == m_coloured)
        return;
    m_coloured = coloured;
    if (!coloured) {
        // The current indicator is one setting for the whole editor, so it is put back after use.
        const long current = m_editor->SendScintilla(Sci::SCI_GETINDICATORCURRENT);
        m_editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT,
                                static_cast<unsigned long>(kColourIndicator));
        m_editor->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0UL,
                                m_editor->SendScintilla(Sci::SCI_GETLENGTH));
        m_editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(current));
    }
    nextGeneration();
    m_editor->viewport()->update();
}

void ScriptLexer::nextGeneration()
{
    if (++m_generation <= kGenerations)
        return;
    // Once in 255 turns: no line may keep a generation that would come round again.
    m_generation = 1;
    const long lines = m_editor->SendScintilla(Sci::SCI_GETLINECOUNT);
    for (long line = 0; line < lines; ++line) {
        const long state =
            m_editor->SendScintilla(Sci::SCI_GETLINESTATE, static_cast<unsigned long>(line));
        if (state & ~long(kReaderBits))
            m_editor->SendScintilla(Sci::SCI_SETLINESTATE, static_cast<unsigned long>(line),
                                    state & kReaderBits);
    }
}

// Steps through display lines, which leave out folded lines and repeat a wrapped one; the repeats
// are dropped. The result ascends, which the binary search in onStyleNeeded() needs.
std::vector<long> ScriptLexer::shownLines() const
{
    std::vector<long> lines;
    const long first = m_editor->SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
    // Scintilla counts whole lines only; going a little further takes in one cut off at the
    // bottom.
    const long count = m_editor->SendScintilla(Sci::SCI_LINESONSCREEN) + 1;
    const long total = m_editor->SendScintilla(Sci::SCI_GETLINECOUNT);
    for (long shown = first; shown <= first + count; ++shown) {
        const long line =
            m_editor->SendScintilla(Sci::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(shown));
        if (line >= total)
            break;
        if (lines.empty() || lines.back() != line)
            lines.push_back(line);
    }
    return lines;
}

void ScriptLexer::readThrough(long position)
{
    if (position > m_editor->SendScintilla(Sci::SCI_GETENDSTYLED))
        onStyleNeeded(position);
}

check::LineState ScriptLexer::stateBefore(long line)
{
    if (line <= 0)
        return {};
    // Reading up to the start of `line` covers the line before it, whose kept state is the answer
    // once the generation is masked off.
    readThrough(
        m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
    return check::LineState::fromInt(
        int(m_editor->SendScintilla(Sci::SCI_GETLINESTATE, static_cast<unsigned long>(line - 1))) &
        kReaderBits);
}

void ScriptLexer::onStyleNeeded(long position)
{
    // Begins with the whole line that holds the end of what is styled. An edit moves that end
    // back, so the changed line and those after it are read again.
    const long endStyled = m_editor->SendScintilla(Sci::SCI_GETENDSTYLED);
    long line =
        m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(endStyled));
    const long last = m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                              static_cast<unsigned long>(qMax(0L, position - 1)));
    const std::vector<long> shown = m_coloured ? shownLines() : std::vector<long>();
    if (m_coloured)
        followBackground();
    // The text may have changed since the last call, so the copy held is dropped.
    m_length = m_editor->SendScintilla(Sci::SCI_GETLENGTH);
    m_chunkStart = -1;
    int state = line > 0 ? int(m_editor->SendScintilla(Sci::SCI_GETLINESTATE,
                                                       static_cast<unsigned long>(line - 1))) &
                               kReaderBits
                         : 0;
    long start =
        m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    for (; line <= last; ++line) {
        long next = 0;
        const QByteArrayView bytes = lineBytes(line, start, next);
        state = readLine(line, start, bytes, state,
                         std::binary_search(shown.begin(), shown.end(), line));
        start = next;
    }
    // Writes no styles but moves Scintilla's end of styled text to the next line's start;
    // otherwise it would ask for the same lines again.
    m_editor->SendScintilla(Sci::SCI_STARTSTYLING, static_cast<unsigned long>(start), 0L);
}

// The view returned points into m_chunk and holds only until a later call refills it.
QByteArrayView ScriptLexer::lineBytes(long line, long start, long& next)
{
    // Most lines are read one after the other: a piece of many of them at a time, and their
    // ends found in it, as Scintilla finds them (CR LF, LF or CR).
    constexpr long kPieceBytes = 64 * 1024;
    // Two bytes past the bound, so that a CR LF right after a line of the greatest length is in
    // the piece too.
    const long wanted = qMin(m_length - start, kLineBytesRead + 2);
    if (m_chunkStart < 0 || start < m_chunkStart ||
        start + wanted > m_chunkStart + long(m_chunk.size())) {
        const long size = qMin(m_length - start, qMax(kPieceBytes, wanted));
        // One byte more for the NUL that Scintilla writes after the text, cut off again below.
        m_chunk.resize(size + 1);
        TextRange range{{start, start + size}, m_chunk.data()};
        m_editor->SendScintilla(Sci::SCI_GETTEXTRANGE, 0UL, &range);
        m_chunk.resize(size);
        m_chunkStart = start;
    }
    const char* const begin = m_chunk.constData() + (start - m_chunkStart);
    const long available = m_chunkStart + long(m_chunk.size()) - start;
    const long limit = qMin(available, kLineBytesRead + 1);
    long end = 0;
    while (end < limit && begin[end] != '\n' && begin[end] != '\r')
        ++end;
    // Either a line end was found or the text ends here. A line at 100 holding "ab" and CR LF has
    // end 2 and next 104; the last line has no line end to skip.
    if (end < limit || start + end == m_length) {
        next = start + end;
        if (end < limit)
            next += begin[end] == '\r' && end + 1 < available && begin[end + 1] == '\n' ? 2 : 1;
        Q_ASSERT(next == m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                                 static_cast<unsigned long>(line + 1)));
        return {begin, end};
    }
    // Longer than a line is read: up to the bound, not into the middle of a character.
    next = m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
    QByteArrayView bytes(begin, kLineBytesRead);
    // Drops the trailing UTF-8 continuation bytes, then their lead byte: a cut E3 81 goes
    // entirely. A multi-byte character that just fits goes as well; an ASCII one stays.
    while (!bytes.isEmpty() && (uchar(bytes.back()) & 0xC0) == 0x80)
        bytes.chop(1);
    if (!bytes.isEmpty() && uchar(bytes.back()) >= 0xC0)
        bytes.chop(1);
    return bytes;
}

int ScriptLexer::readLine(long line, long start, QByteArrayView bytes, int before, bool colour)
{
    m_styles.resize(colour ? bytes.size() : 0);
    // Null tells the reader that no styles are wanted.
    auto* styles = colour ? reinterpret_cast<ScriptStyle*>(m_styles.data()) : nullptr;
    const check::LineReading reading =
        m_reader.readLine(bytes, check::LineState::fromInt(before), styles);
    const int after = reading.after.toInt();
    // Scintilla tells of a state or a level only when it changes.
    const int state = after | (colour ? m_generation << kGenerationShift : 0);
    m_editor->SendScintilla(Sci::SCI_SETLINESTATE, static_cast<unsigned long>(line),
                            static_cast<long>(state));
    // A header at level 2 gives 0x400 | 2 | 0x2000 = 0x2402.
    const long level = (Sci::SC_FOLDLEVELBASE + reading.fold.level) |
                       (reading.fold.header ? Sci::SC_FOLDLEVELHEADERFLAG : 0);
    m_editor->SendScintilla(Sci::SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), level);
    if (colour)
        colourLine(start, bytes, styles);
    return after;
}

void ScriptLexer::colourLine(long start, QByteArrayView bytes, const ScriptStyle* styles)
{
    const long current = m_editor->SendScintilla(Sci::SCI_GETINDICATORCURRENT);
    const long value = m_editor->SendScintilla(Sci::SCI_GETINDICATORVALUE);
    m_editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT,
                            static_cast<unsigned long>(kColourIndicator));
    // Cleared first, as runs without a colour are not filled and would keep what an earlier
    // reading laid there.
    m_editor->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(start),
                            static_cast<long>(bytes.size()));
    // Neighbouring bytes of one style are filled in one go: styles A A A B make a run of 3 and a
    // run of 1.
    for (qsizetype i = 0; i < bytes.size();) {
        qsizetype end = i + 1;
        while (end < bytes.size() && styles[end] == styles[i])
            ++end;
        const long colour = m_colours[int(styles[i])];
        if (colour >= 0) {
            // An indicator value of 0 means no indicator, so without this bit black would vanish.
            m_editor->SendScintilla(Sci::SCI_SETINDICATORVALUE,
                                    static_cast<unsigned long>(colour | Sci::SC_INDICVALUEBIT));
            m_editor->SendScintilla(Sci::SCI_INDICATORFILLRANGE,
                                    static_cast<unsigned long>(start + i),
                                    static_cast<long>(end - i));
        }
        i = end;
    }
    m_editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT, static_cast<unsigned long>(current));
    m_editor->SendScintilla(Sci::SCI_SETINDICATORVALUE, static_cast<unsigned long>(value));
}

void ScriptLexer::colourShown()
{
    if (!m_coloured)
        return;
    followBackground();
    m_length = m_editor->SendScintilla(Sci::SCI_GETLENGTH);
    m_chunkStart = -1;
    const long readUpTo = m_editor->SendScintilla(
        Sci::SCI_LINEFROMPOSITION,
        static_cast<unsigned long>(m_editor->SendScintilla(Sci::SCI_GETENDSTYLED)));
    for (const long line : shownLines()) {
        // The lines from there on are read, and coloured if shown, as Scintilla asks for them.
        if (line >= readUpTo)
            break;
        const long state =
            m_editor->SendScintilla(Sci::SCI_GETLINESTATE, static_cast<unsigned long>(line));
        // Already coloured in this generation: most paints end up here for their lines, which
        // keeps them cheap.
        if (state >> kGenerationShift == m_generation)
            continue;
        const int before =
            line > 0 ? int(m_editor->SendScintilla(Sci::SCI_GETLINESTATE,
                                                   static_cast<unsigned long>(line - 1))) &
                           kReaderBits
                     : 0;
        const long start =
            m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
        long next = 0;
        // Read from the same state as before, the line leaves the same state again, so the lines
        // after it need no new reading.
        readLine(line, start, lineBytes(line, start, next), before, true);
    }
}

bool ScriptLexer::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && watched == m_editor->viewport())
        colourShown();
    // The event is passed on, so the paint itself still takes place after the colouring.
    return QObject::eventFilter(watched, event);
}

} // namespace qtui
