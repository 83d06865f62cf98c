/*
 * Sets up Scintilla's folding for one editor and carries out the fold commands on it. The
 * constructor turns one margin into a column of fold marks; from then on Scintilla keeps which
 * folds are open, so no fold state is held here. Where the folds lie comes from the levels the
 * lexer gives the lines, and folding at the caret has the lexer read on first. Commands that may
 * hide the caret's line end by moving the caret to a line still shown.
 */
#include "qtui/script_view/script_folds.h"

#include "qtui/script_view/script_lexer.h"

#include <Qsci/qsciscintilla.h>

namespace qtui {

namespace {

using Sci = QsciScintillaBase;

// Boxes with a line down the fold, as the folds of most editors look.
struct Mark {
    int number;
    int symbol;
};
constexpr Mark kMarks[] = {
    {Sci::SC_MARKNUM_FOLDEROPEN, Sci::SC_MARK_BOXMINUS},
    {Sci::SC_MARKNUM_FOLDER, Sci::SC_MARK_BOXPLUS},
    {Sci::SC_MARKNUM_FOLDERSUB, Sci::SC_MARK_VLINE},
    {Sci::SC_MARKNUM_FOLDERTAIL, Sci::SC_MARK_LCORNER},
    {Sci::SC_MARKNUM_FOLDEREND, Sci::SC_MARK_BOXPLUSCONNECTED},
    {Sci::SC_MARKNUM_FOLDEROPENMID, Sci::SC_MARK_BOXMINUSCONNECTED},
    {Sci::SC_MARKNUM_FOLDERMIDTAIL, Sci::SC_MARK_TCORNER},
};

} // namespace

ScriptFolds::ScriptFolds(QsciScintilla* editor, ScriptLexer& lexer, QObject* parent)
    : QObject(parent), m_editor(editor), m_lexer(lexer)
{
    const auto margin = static_cast<unsigned long>(kMargin);
    m_editor->SendScintilla(Sci::SCI_SETMARGINTYPEN, margin,
                            static_cast<long>(Sci::SC_MARGIN_SYMBOL));
    m_editor->SendScintilla(Sci::SCI_SETMARGINMASKN, margin,
                            static_cast<long>(Sci::SC_MASK_FOLDERS));
    m_editor->SendScintilla(Sci::SCI_SETMARGINSENSITIVEN, margin, 1L);
    // The margin stays hidden, at width 0, until setMarginShown(true).
    m_editor->SendScintilla(Sci::SCI_SETMARGINWIDTHN, margin, 0L);
    // The margin in the line numbers' colours, not Scintilla's chequered pattern.
    const long back = m_editor->SendScintilla(Sci::SCI_STYLEGETBACK,
                                              static_cast<unsigned long>(Sci::STYLE_LINENUMBER));
    // The 1 puts the given colour in force. Both colours are the same, as the pattern is made of
    // the two.
    m_editor->SendScintilla(Sci::SCI_SETFOLDMARGINCOLOUR, 1UL, back);
    m_editor->SendScintilla(Sci::SCI_SETFOLDMARGINHICOLOUR, 1UL, back);
    for (const Mark& mark : kMarks) {
        const auto number = static_cast<unsigned long>(mark.number);
        m_editor->SendScintilla(Sci::SCI_MARKERDEFINE, number, static_cast<long>(mark.symbol));
        // Scintilla draws the outline of these symbols in the back colour and fills the boxes in
        // the fore colour: grey lines, white boxes.
        m_editor->SendScintilla(Sci::SCI_MARKERSETFORE, number, 0xFFFFFFL);
        m_editor->SendScintilla(Sci::SCI_MARKERSETBACK, number, 0x707070L);
    }
    // A line under a folded header says that lines lie hidden there.
    m_editor->SendScintilla(Sci::SCI_SETFOLDFLAGS,
                            static_cast<unsigned long>(Sci::SC_FOLDFLAG_LINEAFTER_CONTRACTED));
    connect(m_editor, &QsciScintillaBase::SCN_MARGINCLICK, this,
            [this](int position, int, int margin) {
                if (margin != kMargin)
                    return;
                const long line = m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                                          static_cast<unsigned long>(position));
                // Toggling an inner line would act on the header it belongs to, so clicks beside
                // such lines are dropped.
                if (!isHeader(line))
                    return;
                m_editor->SendScintilla(Sci::SCI_TOGGLEFOLD, static_cast<unsigned long>(line));
                keepCaretShown();
            });
}

// The width follows the text's height, less 2 pixels and at least 12: a height of 20 gives 18, one
// of 13 gives 12.
void ScriptFolds::setMarginShown(bool shown)
{
    // The text's height is asked only when it is needed: asking lays out the area's fonts.
    const long width =
        shown ? qMax(12L, m_editor->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL) - 2) : 0L;
    m_editor->SendScintilla(Sci::SCI_SETMARGINWIDTHN, static_cast<unsigned long>(kMargin), width);
}

long ScriptFolds::caretLine() const
{
    return m_editor->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                   m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS));
}

bool ScriptFolds::isHeader(long line) const
{
    return (m_editor->SendScintilla(Sci::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)) &
            Sci::SC_FOLDLEVELHEADERFLAG) != 0;
}

void ScriptFolds::foldAtCaret()
{
    const long line = caretLine();
    // The levels of the lines after the caret's decide how far its fold reaches.
    m_lexer.readThrough(
        m_editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 2)));
    long header = isHeader(line) ? line
                                 : m_editor->SendScintilla(Sci::SCI_GETFOLDPARENT,
                                                           static_cast<unsigned long>(line));
    // Climbs past headers already folded. A fold leaves the caret on its header, so the same
    // command given again folds the block around it; -1 means no header is left.
    while (header >= 0 &&
           !m_editor->SendScintilla(Sci::SCI_GETFOLDEXPANDED, static_cast<unsigned long>(header)))
        header =
            m_editor->SendScintilla(Sci::SCI_GETFOLDPARENT, static_cast<unsigned long>(header));
    if (header < 0)
        return;
    m_editor->SendScintilla(Sci::SCI_FOLDLINE, static_cast<unsigned long>(header),
                            static_cast<long>(Sci::SC_FOLDACTION_CONTRACT));
    keepCaretShown();
}

void ScriptFolds::unfoldAtCaret()
{
    const long line = caretLine();
    if (isHeader(line) &&
        !m_editor->SendScintilla(Sci::SCI_GETFOLDEXPANDED, static_cast<unsigned long>(line)))
        m_editor->SendScintilla(Sci::SCI_FOLDLINE, static_cast<unsigned long>(line),
                                static_cast<long>(Sci::SC_FOLDACTION_EXPAND));
}

void ScriptFolds::foldAll()
{
    m_editor->SendScintilla(Sci::SCI_FOLDALL,
                            static_cast<unsigned long>(Sci::SC_FOLDACTION_CONTRACT));
    keepCaretShown();
}

void ScriptFolds::unfoldAll()
{
    m_editor->SendScintilla(Sci::SCI_FOLDALL,
                            static_cast<unsigned long>(Sci::SC_FOLDACTION_EXPAND));
}

void ScriptFolds::keepCaretShown()
{
    long line = caretLine();
    // Going to a line drops the selection and puts the caret at the line's start, so a caret still
    // in view is not touched.
    if (m_editor->SendScintilla(Sci::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)))
        return;
    while (line > 0 &&
           !m_editor->SendScintilla(Sci::SCI_GETLINEVISIBLE, static_cast<unsigned long>(line)))
        line = qMax(
            0L, m_editor->SendScintilla(Sci::SCI_GETFOLDPARENT, static_cast<unsigned long>(line)));
    m_editor->SendScintilla(Sci::SCI_GOTOLINE, static_cast<unsigned long>(line));
}

} // namespace qtui
