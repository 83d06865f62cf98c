/*
 * Underlines findings in the editor's text and marks their lines in a narrow symbol margin. The
 * marks live in the editor as Scintilla indicators and markers; the object itself keeps just the
 * editor pointer. The constructor sets up the look of each severity and leaves the margin at zero
 * width. show() replaces everything at once through begin() and fill(). To replace marks piece by
 * piece, showMargin() comes first, and each stretch goes through clearRange() before the fills in
 * it. Positions are byte offsets.
 */
#include "qtui/finding_marks.h"

#include "qtui/finding_places.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>

namespace qtui {

namespace {

using Sci = QsciScintillaBase;

// The places' hidden indicators take one number per lane; an overlap would let clearing or filling
// here wipe or change the places.
static_assert(FindingMarks::kFirstIndicator >=
              FindingPlaces::kFirstIndicator + FindingPlaces::kMaxLanes);

struct SeverityLook {
    check::Severity severity;
    int indicatorStyle;
    int markerSymbol;
    // Each at least 3 : 1 against the area's white, as a line beside text must be to be seen.
    QColor colour;
};

// By check::Severity. Shapes that differ as well as colours, for eyes that tell red from amber
// badly.
const SeverityLook kLooks[] = {
    {check::Severity::Error, Sci::INDIC_SQUIGGLEPIXMAP, Sci::SC_MARK_CIRCLE, QColor(204, 0, 0)},
    {check::Severity::Warning, Sci::INDIC_SQUIGGLEPIXMAP, Sci::SC_MARK_ARROW, QColor(176, 104, 0)},
    {check::Severity::Note, Sci::INDIC_DOTS, Sci::SC_MARK_SMALLRECT, QColor(118, 118, 118)},
};

// Scintilla takes colours with red in the lowest byte. QColor(176, 104, 0) becomes 176 + 104 * 256
// = 26800, or 0x0068B0.
long bgr(const QColor& c)
{
    return long(c.red()) | long(c.green()) << 8 | long(c.blue()) << 16;
}

// The enum's numeric value is the offset: value 1 gives indicator 17 here and marker 21 in
// markerOf().
unsigned long indicatorOf(check::Severity severity)
{
    return static_cast<unsigned long>(FindingMarks::kFirstIndicator + int(severity));
}

int markerOf(check::Severity severity)
{
    return FindingMarks::kFirstMarker + int(severity);
}

} // namespace

FindingMarks::FindingMarks(QsciScintilla* editor) : QObject(editor), m_editor(editor)
{
    long mask = 0;
    for (const SeverityLook& look : kLooks) {
        const unsigned long indicator = indicatorOf(look.severity);
        m_editor->SendScintilla(Sci::SCI_INDICSETSTYLE, indicator, long(look.indicatorStyle));
        m_editor->SendScintilla(Sci::SCI_INDICSETFORE, indicator, bgr(look.colour));
        // Under the text, so that a line never covers a letter's descender.
        m_editor->SendScintilla(Sci::SCI_INDICSETUNDER, indicator, 1L);
        const auto marker = static_cast<unsigned long>(markerOf(look.severity));
        m_editor->SendScintilla(Sci::SCI_MARKERDEFINE, marker, long(look.markerSymbol));
        m_editor->SendScintilla(Sci::SCI_MARKERSETFORE, marker, bgr(look.colour));
        m_editor->SendScintilla(Sci::SCI_MARKERSETBACK, marker, bgr(look.colour));
        // Collects one bit per marker, so that the margin shows these markers and no others.
        mask |= 1L << markerOf(look.severity);
    }
    constexpr auto margin = static_cast<unsigned long>(kMargin);
    m_editor->SendScintilla(Sci::SCI_SETMARGINTYPEN, margin, long(Sci::SC_MARGIN_SYMBOL));
    m_editor->SendScintilla(Sci::SCI_SETMARGINMASKN, margin, mask);
    m_editor->SendScintilla(Sci::SCI_SETMARGINWIDTHN, margin, 0L);
}

void FindingMarks::clearMarks()
{
    const long length = m_editor->length();
    for (const SeverityLook& look : kLooks) {
        m_editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicatorOf(look.severity));
        m_editor->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, 0UL, length);
        m_editor->SendScintilla(Sci::SCI_MARKERDELETEALL, long(markerOf(look.severity)));
    }
}

// The range is half open. Successive ranges can be cleared and filled in turn, since a line's mark
// belongs to the range that holds the line's start.
void FindingMarks::clearRange(qsizetype from, qsizetype to)
{
    if (to <= from)
        return;
    long mask = 0;
    for (const SeverityLook& look : kLooks) {
        m_editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicatorOf(look.severity));
        m_editor->SendScintilla(Sci::SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(from),
                                static_cast<long>(to - from));
        mask |= 1L << markerOf(look.severity);
    }
    // The lines whose start lies in the range; only those with a mark are visited.
    long first =
        m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(from));
    // A line that began before `from` is left out, as its mark may be a new one from the range
    // before. With `from` at 150 in a line starting at 140, the walk begins at the next line.
    if (m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first)) <
        from)
        ++first;
    for (long line = first;; ++line) {
        // Jumps to the next line at or after this one that has a marker in the mask, and gives -1
        // when there is none.
        line = m_editor->SendScintilla(Sci::SCI_MARKERNEXT, static_cast<unsigned long>(line), mask);
        if (line < 0 || m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE,
                                                static_cast<unsigned long>(line)) >= to)
            break;
        for (const SeverityLook& look : kLooks)
            m_editor->SendScintilla(Sci::SCI_MARKERDELETE, static_cast<unsigned long>(line),
                                    long(markerOf(look.severity)));
    }
}

void FindingMarks::clear()
{
    clearMarks();
    m_editor->SendScintilla(Sci::SCI_SETMARGINWIDTHN, static_cast<unsigned long>(kMargin), 0L);
}

void FindingMarks::showMargin()
{
    // About two thirds of a line's height: room for a mark, little taken from the text.
    const long lineHeight = m_editor->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
    // A line height of 18 gives a margin of 12 pixels; one of 10 would give 6 and is raised to 8.
    m_editor->SendScintilla(Sci::SCI_SETMARGINWIDTHN, static_cast<unsigned long>(kMargin),
                            qMax(8L, lineHeight * 2 / 3));
}

void FindingMarks::begin()
{
    clearMarks();
    showMargin();
}

// The underline is always drawn for a non-empty range, but the mark goes on the line where the
// range starts, even if it spans several. A smaller enum value counts as more severe: an error on
// a line marked as a warning replaces that mark, and a later note leaves the error's mark alone.
// Equal severity also returns early, so a marker is not added twice to a line, where one delete
// would remove just one copy.
void FindingMarks::fill(check::Severity severity, ui::Utf8Range range)
{
    if (!range.isValid() || range.end <= range.start)
        return;
    m_editor->SendScintilla(Sci::SCI_SETINDICATORCURRENT, indicatorOf(severity));
    m_editor->SendScintilla(Sci::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(range.start),
                            static_cast<long>(range.end - range.start));
    // The line's mark is that of its most severe finding.
    const auto line = static_cast<unsigned long>(m_editor->SendScintilla(
        Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(range.start)));
    const long marks = m_editor->SendScintilla(Sci::SCI_MARKERGET, line);
    for (const SeverityLook& look : kLooks) {
        if (!(marks & (1L << markerOf(look.severity))))
            continue;
        if (look.severity <= severity)
            return;
        m_editor->SendScintilla(Sci::SCI_MARKERDELETE, line, long(markerOf(look.severity)));
    }
    m_editor->SendScintilla(Sci::SCI_MARKERADD, line, long(markerOf(severity)));
}

// `places` must have been marked from the same list, since finding i is looked up as place i. A
// finding without a place yields an invalid range, which fill() skips.
void FindingMarks::show(const QList<check::Finding>& findings, const FindingPlaces& places)
{
    begin();
    for (int i = 0; i < findings.size(); ++i)
        fill(check::severityOf(findings[i].kind), places.where(i));
}

} // namespace qtui
