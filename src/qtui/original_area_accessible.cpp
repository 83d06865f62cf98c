#include "qtui/original_area_accessible.h"

#include "qtui/accessible_buffer.h"

#include <QTextBoundaryFinder>
#include <Qsci/qsciscintilla.h>

namespace qtui {

namespace {

using Sci = QsciScintillaBase;

// The name a screen reader says when the window gives the area none.
QString defaultName()
{
    return QStringLiteral("オリジナルエリア");
}

} // namespace

OriginalAreaAccessible::OriginalAreaAccessible(QsciScintilla* editor, AccessibleBuffer* buffer)
    : QAccessibleWidget(editor, QAccessible::EditableText), m_buffer(buffer)
{
}

// QScintilla's own interface counts characters from the start of the buffer at every caret
// move and every paint, and Qt creates a widget's interface at its first accessibility event
// whether or not an assistive tool listens; an editor that is no original area gets the plain
// interface of an editable widget instead.
QAccessibleInterface* OriginalAreaAccessible::create(const QString& className, QObject* object)
{
    if (className != QLatin1StringView(QsciScintilla::staticMetaObject.className()) || !object ||
        !object->isWidgetType())
        return nullptr;
    auto* editor = static_cast<QsciScintilla*>(object);
    if (AccessibleBuffer* buffer = AccessibleBuffer::of(editor))
        return new OriginalAreaAccessible(editor, buffer);
    return new QAccessibleWidget(editor, QAccessible::EditableText);
}

QsciScintilla* OriginalAreaAccessible::editor() const
{
    return static_cast<QsciScintilla*>(widget());
}

long OriginalAreaAccessible::sendScintilla(unsigned int message, unsigned long wParam,
                                           long lParam) const
{
    return editor()->SendScintilla(message, wParam, lParam);
}

bool OriginalAreaAccessible::isReadOnly() const
{
    return sendScintilla(Sci::SCI_GETREADONLY) != 0;
}

void* OriginalAreaAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (m_buffer && type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (m_buffer && type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// Qt would name a widget without a name of its own after the frame around it ("Frame1"), which
// says nothing to the user.
QString OriginalAreaAccessible::text(QAccessible::Text t) const
{
    if (t != QAccessible::Name)
        return QAccessibleWidget::text(t);
    const QString name = widget()->accessibleName();
    return name.isEmpty() ? defaultName() : name;
}

QAccessible::State OriginalAreaAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    const bool readOnly = isReadOnly();
    state.multiLine = true;
    state.editable = !readOnly;
    state.readOnly = readOnly;
    state.focusable = true;
    state.selectableText = true;
    return state;
}

void OriginalAreaAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (!m_buffer || selectionIndex != 0 || selectionCount() == 0)
        return;
    *startOffset = m_buffer->characterAt(sendScintilla(Sci::SCI_GETSELECTIONSTART));
    *endOffset = m_buffer->characterAt(sendScintilla(Sci::SCI_GETSELECTIONEND));
}

int OriginalAreaAccessible::selectionCount() const
{
    return sendScintilla(Sci::SCI_GETSELECTIONEMPTY) ? 0 : 1;
}

// The area has one selection: adding one replaces it.
void OriginalAreaAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void OriginalAreaAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0)
        sendScintilla(Sci::SCI_SETEMPTYSELECTION, sendScintilla(Sci::SCI_GETCURRENTPOS));
}

void OriginalAreaAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (!m_buffer || selectionIndex != 0)
        return;
    const long anchor = m_buffer->byteAt(startOffset);
    const long caret = m_buffer->byteAt(endOffset);
    sendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
}

int OriginalAreaAccessible::cursorPosition() const
{
    return m_buffer ? m_buffer->characterAt(sendScintilla(Sci::SCI_GETCURRENTPOS)) : 0;
}

void OriginalAreaAccessible::setCursorPosition(int position)
{
    if (m_buffer)
        sendScintilla(Sci::SCI_GOTOPOS, static_cast<unsigned long>(m_buffer->byteAt(position)));
}

QString OriginalAreaAccessible::text(int startOffset, int endOffset) const
{
    if (!m_buffer || endOffset <= startOffset)
        return QString();
    return m_buffer->text(m_buffer->byteAt(startOffset), m_buffer->byteAt(endOffset));
}

int OriginalAreaAccessible::characterCount() const
{
    return m_buffer ? m_buffer->characterCount() : 0;
}

// The piece of text of the given kind that holds `offset`. A line is Scintilla's, with its line
// end; a word or sentence is found in the line that holds it, so that only that line is read.
OriginalAreaAccessible::Segment
OriginalAreaAccessible::segmentAt(int offset, QAccessible::TextBoundaryType boundaryType) const
{
    const int count = characterCount();
    if (!m_buffer || offset < 0 || offset > count)
        return {};
    if (boundaryType == QAccessible::NoBoundary)
        return {0, count, 0, sendScintilla(Sci::SCI_GETLENGTH)};
    const long byte = m_buffer->byteAt(offset);
    if (boundaryType == QAccessible::CharBoundary) {
        if (offset == count)
            return {};
        const long next = sendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(byte));
        return {m_buffer->characterAt(byte), m_buffer->characterAt(next), byte, next};
    }
    const long line = sendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(byte));
    const long lineStart =
        sendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    const long lineEnd =
        sendScintilla(Sci::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line + 1));
    const long end = lineEnd < 0 ? sendScintilla(Sci::SCI_GETLENGTH) : lineEnd;
    const int first = m_buffer->characterAt(lineStart);
    if (boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary)
        return {first, m_buffer->characterAt(end), lineStart, end};

    const QString lineText = m_buffer->text(lineStart, end);
    QTextBoundaryFinder finder(boundaryType == QAccessible::WordBoundary
                                   ? QTextBoundaryFinder::Word
                                   : QTextBoundaryFinder::Sentence,
                               lineText);
    const int local = offset - first;
    finder.setPosition(local);
    qsizetype start = finder.isAtBoundary() ? local : finder.toPreviousBoundary();
    finder.setPosition(local);
    qsizetype stop = finder.toNextBoundary();
    if (start < 0)
        start = 0;
    if (stop < 0)
        stop = lineText.size();
    return {first + int(start), first + int(stop)};
}

QString OriginalAreaAccessible::textOf(Segment segment, int* startOffset, int* endOffset) const
{
    *startOffset = segment.start;
    *endOffset = segment.end;
    if (segment.start < 0)
        return QString();
    if (segment.startByte < 0 || !m_buffer)
        return text(segment.start, segment.end);
    return m_buffer->text(segment.startByte, segment.endByte);
}

// As Qt's own text widgets take them: -1 is the end of the text, -2 the caret.
QString OriginalAreaAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const
{
    if (offset == -1)
        offset = characterCount();
    else if (offset == -2)
        offset = cursorPosition();
    return textOf(segmentAt(offset, boundaryType), startOffset, endOffset);
}

QString OriginalAreaAccessible::textBeforeOffset(int offset,
                                                 QAccessible::TextBoundaryType boundaryType,
                                                 int* startOffset, int* endOffset) const
{
    if (offset == -1)
        offset = characterCount();
    else if (offset == -2)
        offset = cursorPosition();
    const Segment at = segmentAt(offset, boundaryType);
    const int start = at.start >= 0 ? at.start : offset; // at the very end, for a character
    return textOf(start > 0 ? segmentAt(start - 1, boundaryType) : Segment{}, startOffset,
                  endOffset);
}

QString OriginalAreaAccessible::textAfterOffset(int offset,
                                                QAccessible::TextBoundaryType boundaryType,
                                                int* startOffset, int* endOffset) const
{
    if (offset == -2)
        offset = cursorPosition();
    const Segment at = segmentAt(offset, boundaryType);
    const bool last = at.start < 0 || at.end >= characterCount();
    return textOf(last ? Segment{} : segmentAt(at.end, boundaryType), startOffset, endOffset);
}

QRect OriginalAreaAccessible::characterRect(int offset) const
{
    if (!m_buffer || offset < 0 || offset > characterCount())
        return QRect();
    const long byte = m_buffer->byteAt(offset);
    const long x = sendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, byte);
    const long y = sendScintilla(Sci::SCI_POINTYFROMPOSITION, 0, byte);
    const long line = sendScintilla(Sci::SCI_LINEFROMPOSITION, static_cast<unsigned long>(byte));
    const long height = sendScintilla(Sci::SCI_TEXTHEIGHT, static_cast<unsigned long>(line));
    const long next = sendScintilla(Sci::SCI_POSITIONAFTER, static_cast<unsigned long>(byte));
    const long nextX = sendScintilla(Sci::SCI_POINTXFROMPOSITION, 0, next);
    // A line end or the end of the text has no width of its own; it gets that of a space.
    const long width = next > byte && nextX > x
                           ? nextX - x
                           : editor()->fontMetrics().horizontalAdvance(QLatin1Char(' '));
    const QPoint topLeft = editor()->viewport()->mapToGlobal(QPoint(int(x), int(y)));
    return QRect(topLeft, QSize(int(width), int(height)));
}

int OriginalAreaAccessible::offsetAtPoint(const QPoint& point) const
{
    if (!m_buffer)
        return -1;
    const QPoint local = editor()->viewport()->mapFromGlobal(point);
    const long byte = sendScintilla(Sci::SCI_POSITIONFROMPOINTCLOSE,
                                    static_cast<unsigned long>(local.x()), local.y());
    return byte < 0 ? -1 : m_buffer->characterAt(byte);
}

void OriginalAreaAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    if (!m_buffer)
        return;
    const long start = m_buffer->byteAt(startIndex);
    const long end = m_buffer->byteAt(endIndex);
    // The start is the one that must be seen; the end too where the view is large enough.
    sendScintilla(Sci::SCI_SCROLLRANGE, static_cast<unsigned long>(end), start);
}

// Plain text in one style: the whole text has the same attributes, none of them special.
QString OriginalAreaAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    const int count = characterCount();
    if (offset < 0 || offset > count) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    *startOffset = 0;
    *endOffset = count;
    return QString();
}

void OriginalAreaAccessible::deleteText(int startOffset, int endOffset)
{
    if (!m_buffer || isReadOnly() || endOffset <= startOffset)
        return;
    const long start = m_buffer->byteAt(startOffset);
    const long end = m_buffer->byteAt(endOffset);
    sendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(start), end - start);
}

void OriginalAreaAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

// Through Scintilla's target, the way a paste goes: one undo step, and the text given with its
// length, so that a NUL in it does not end it.
void OriginalAreaAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    if (!m_buffer || isReadOnly() || endOffset < startOffset)
        return;
    const long start = m_buffer->byteAt(startOffset);
    const long end = m_buffer->byteAt(endOffset);
    const QByteArray utf8 = text.toUtf8();
    sendScintilla(Sci::SCI_BEGINUNDOACTION);
    sendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(start), end);
    editor()->SendScintilla(Sci::SCI_REPLACETARGET, static_cast<uintptr_t>(utf8.size()),
                            utf8.constData());
    sendScintilla(Sci::SCI_ENDUNDOACTION);
}

} // namespace qtui
