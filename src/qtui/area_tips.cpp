/*
 * Builds tip texts for the original area and shows them through QToolTip. A mouse at rest and a
 * request at the caret both go through tipAt(), which joins the check's messages for a byte
 * position with the item text of its line, and then through show(). Item names are built on first
 * use from the form's two lists, split by the item file ends, and kept until new ends arrive. Line
 * states come from the function handed in, or else from reading the text itself.
 */
#include "qtui/area_tips.h"

#include "data/item_files.h"
#include "qtui/findings_window.h"
#include "qtui/scintilla_original_area.h"
#include "qtui/text_check.h"
#include "script/line_form.h"
#include "ui/dazezer_av.h"

#include <Qsci/qsciscintilla.h>

#include <QTextDocument>
#include <QToolTip>

#include <span>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

using Sci = QsciScintillaBase;

// The view points into Scintilla's own buffer and leaves out the line end. It holds only until the
// text changes or another call moves the buffer, so it must not be kept.
QByteArrayView lineBytes(const QsciScintilla* editor, long line, long* start = nullptr)
{
    const long from = editor->SendScintilla(Sci::SCI_POSITIONFROMLINE, line);
    const long end = editor->SendScintilla(Sci::SCI_GETLINEENDPOSITION, line);
    if (start)
        *start = from;
    const auto* bytes = reinterpret_cast<const char*>(
        editor->SendScintilla(Sci::SCI_GETRANGEPOINTER, from, end - from));
    return QByteArrayView(bytes, end - from);
}

} // namespace

AreaTips::AreaTips(ScintillaOriginalArea& area, const TextCheck& check, const ui::DazezerAv& form,
                   QObject* parent)
    : QObject(parent), m_area(area), m_check(check), m_form(form),
      m_reader(check::Vocabulary{script::eventNames(), script::lineFirstWords()})
{
    QsciScintilla* editor = m_area.editor();
    editor->SendScintilla(Sci::SCI_SETMOUSEDWELLTIME, static_cast<unsigned long>(kRestMs));
    // Scintilla reports a negative position when the mouse rests near no text; it must not reach
    // tipAt(), which casts the position to unsigned.
    connect(editor, &QsciScintillaBase::SCN_DWELLSTART, this, [this](int position, int x, int y) {
        if (position < 0)
            return;
        const QString tip = tipAt(position);
        if (!tip.isEmpty())
            show(tip, QPoint(x, y));
    });
    connect(editor, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
}

void AreaTips::setItemFileEnds(const QList<qsizetype>& ends)
{
    // The names already built were split by the old ends, so they are dropped and the next tip
    // that needs them builds them anew.
    m_itemFileEnds = ends;
    m_items.reset();
}

const check::ItemNames& AreaTips::items() const
{
    if (m_items)
        return *m_items;
    m_items.emplace();
    const QStringList& ids = m_form.List1.rows();
    const QStringList& names = m_form.List1A.rows();
    qsizetype start = 0;
    // Ends are running totals: with ends 3 and 5, rows 0 to 2 go to the first file and rows 3 and
    // 4 to the second.
    for (qsizetype file = 0;
         file < m_itemFileEnds.size() && file < qsizetype(data::kItemFiles.size()); ++file) {
        // Held to the shorter of the two lists, so that no row is read past either one.
        const qsizetype end = qMin(m_itemFileEnds[file], qMin(ids.size(), names.size()));
        QList<data::ItemLine> items;
        items.reserve(end - start);
        for (qsizetype row = start; row < end; ++row)
            items.append({ids[row], names[row]});
        m_items->addFile(QString(data::kItemFiles[size_t(file)]),
                         std::span(items.constData(), size_t(items.size())));
        start = end;
    }
    return *m_items;
}

void AreaTips::setLineStates(std::function<check::LineState(long line)> stateBefore)
{
    m_stateBefore = std::move(stateBefore);
}

// Whether the line starts inside a comment decides whether it is a header, which only the
// lines before it can tell.
QString AreaTips::itemTip(long line) const
{
    const QsciScintilla* editor = m_area.editor();
    long start = 0;
    const QByteArrayView bytes = lineBytes(editor, line, &start);
    // Most lines are no header at all, whatever stands before them.
    if (check::ScriptReader::itemHeaderOf(bytes, {}).isEmpty() &&
        check::ScriptReader::itemHeaderOf(bytes, {.inComment = true}).isEmpty())
        return {};
    // Without a handed-in function the reader works the state out from the text, which is why
    // lines that are no header in either state have left already.
    const check::LineState before =
        m_stateBefore ? m_stateBefore(line) : m_reader.stateBefore(m_area.utf8Text(), start);
    // Read again: the whole text's pointer may have moved the line's bytes.
    const QByteArrayView header =
        check::ScriptReader::itemHeaderOf(lineBytes(editor, line), before);
    return header.isEmpty() ? QString() : items().tipText(header);
}

QString AreaTips::tipAt(qsizetype position) const
{
    const long line = m_area.editor()->SendScintilla(Sci::SCI_LINEFROMPOSITION,
                                                     static_cast<unsigned long>(position));
    // Fetched before the findings, since a non-empty item text decides whether an UnknownItem
    // message is left out, yet it is appended last.
    const QString item = itemTip(line);
    QStringList lines;
    // Findings count only while the check is live; the item text does not depend on it.
    if (m_check.isLive())
        for (const int index : m_check.findingsAt(position)) {
            const check::Finding& finding = m_check.findings()[index];
            // The header's own tip says so already.
            if (finding.kind == check::Kind::UnknownItem && !item.isEmpty())
                continue;
            lines.append(severityText(check::severityOf(finding.kind)) + u": "_s +
                         check::message(finding));
        }
    if (!item.isEmpty())
        lines.append(item);
    return lines.join(u'\n');
}

bool AreaTips::showAtCaret()
{
    const QsciScintilla* editor = m_area.editor();
    const long caret = editor->SendScintilla(Sci::SCI_GETCURRENTPOS);
    const QString tip = tipAt(caret);
    if (tip.isEmpty())
        return false;
    const long x = editor->SendScintilla(Sci::SCI_POINTXFROMPOSITION, 0UL, caret);
    // One line height lower, so that the tip does not cover the caret's line: a line at 40 with
    // height 18 gives 58.
    const long y = editor->SendScintilla(Sci::SCI_POINTYFROMPOSITION, 0UL, caret) +
                   editor->SendScintilla(Sci::SCI_TEXTHEIGHT, 0UL);
    show(tip, QPoint(int(x), int(y)));
    return true;
}

// QToolTip guesses the format from the text itself, so a name holding "<b>" would lose its tag
// unless converted first.
void AreaTips::show(const QString& tip, QPoint inViewport)
{
    QWidget* viewport = m_area.editor()->viewport();
    // The database's own words in a tip are text, never markup.
    const QString shown = Qt::mightBeRichText(tip) ? Qt::convertFromPlainText(tip) : tip;
    QToolTip::showText(viewport->mapToGlobal(inViewport), shown, viewport);
}

} // namespace qtui
