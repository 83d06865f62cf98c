/*
 * Fills the labels of the status bar from the original area. The constructor makes the fields,
 * connects the area's and the editor's signals to the three show methods, then calls them once,
 * since the signals tell only of later changes. A text change refreshes the line count, the line
 * ends and the modified mark; caret moves and save points refresh just their own field. The
 * encoding changes only through setReadAsUtf8().
 */
#include "qtui/status_line.h"

#include "qtui/scintilla_original_area.h"

#include <QLabel>
#include <Qsci/qsciscintilla.h>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

QString lineEndsText(const document::LineEndCounts& counts)
{
    if (document::mixedLineEnds(counts))
        return u"混在"_s;
    switch (document::mostUsedLineEnd(counts)) {
    // Leaves the switch for the return at the end, which gives CR LF.
    case document::LineEnd::CrLf:
        break;
    case document::LineEnd::Lf:
        return u"LF"_s;
    case document::LineEnd::Cr:
        return u"CR"_s;
    }
    return u"CR LF"_s;
}

// Which lines are the odd ones out is what a mixed file's user wants to know first.
QString lineEndsDetail(const document::LineEndCounts& counts)
{
    // Kinds that do not occur are left out: 120 CR LF and 3 LF give "CR LF 120 行、LF 3 行".
    QStringList kinds;
    for (const auto& [name, count] : {std::pair{u"CR LF"_s, counts.crLf},
                                      std::pair{u"LF"_s, counts.lf}, std::pair{u"CR"_s, counts.cr}})
        if (count > 0)
            kinds.append(u"%1 %2 行"_s.arg(name).arg(count));
    return kinds.isEmpty() ? u"改行なし (新しい行は CR LF)"_s : kinds.join(u"、"_s);
}

} // namespace

StatusLine::StatusLine(ScintillaOriginalArea& area, QWidget* parent)
    : QStatusBar(parent), m_area(area)
{
    setObjectName(u"statusLine"_s);
    setAccessibleName(u"ステータスバー"_s);
    m_caret = addField(u"caret"_s, false);
    m_lines = addField(u"lines"_s, true);
    m_modified = addField(u"modified"_s, true);
    m_lineEnds = addField(u"lineEnds"_s, true);
    m_encoding = addField(u"encoding"_s, true);
    setReadAsUtf8(false);

    QsciScintilla* editor = m_area.editor();
    connect(editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this] { showCaret(); });
    connect(editor, &QsciScintillaBase::SCN_SAVEPOINTREACHED, this, &StatusLine::showModified);
    connect(editor, &QsciScintillaBase::SCN_SAVEPOINTLEFT, this, &StatusLine::showModified);
    connect(&m_area, &ScintillaOriginalArea::modifiedSet, this, &StatusLine::showModified);
    connect(&m_area, &ui::OriginalArea::textChanged, this, &StatusLine::showText);
    showCaret();
    showText();
}

QLabel* StatusLine::addField(const QString& name, bool permanent)
{
    auto* label = new QLabel(this);
    // The name is what field() finds the label by.
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // Permanent fields stand at the right and stay while a temporary message shows; the others
    // take the free width.
    if (permanent)
        addPermanentWidget(label);
    else
        addWidget(label, 1);
    return label;
}

void StatusLine::setReadAsUtf8(bool utf8)
{
    m_encoding->setText(utf8 ? u"UTF-8 (入力は CP932)"_s : u"Shift_JIS (CP932)"_s);
}

QLabel* StatusLine::field(const QString& name) const
{
    // Null when no field has that name.
    return findChild<QLabel*>(name, Qt::FindDirectChildrenOnly);
}

void StatusLine::showCaret()
{
    // The area counts from 0, the user from 1.
    m_caret->setText(u"%1 行 %2 桁"_s.arg(m_area.caretLine() + 1).arg(m_area.caretColumn() + 1));
}

void StatusLine::showText()
{
    m_lines->setText(u"全 %1 行"_s.arg(m_area.lineCount()));
    const document::LineEndCounts counts = m_area.lineEnds();
    m_lineEnds->setText(lineEndsText(counts));
    m_lineEnds->setToolTip(lineEndsDetail(counts));
    showModified();
}

void StatusLine::showModified()
{
    m_modified->setText(m_area.isModified() ? u"変更あり"_s : QString());
}

} // namespace qtui
