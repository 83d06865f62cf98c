#include "qtui/accessible_buffer.h"

#include "document/whole_word.h"

#include <QAccessible>
#include <Qsci/qsciscintilla.h>

#include <utility>

namespace qtui {

namespace {

using Sci = QsciScintillaBase;

} // namespace

AccessibleBuffer::AccessibleBuffer(QsciScintilla* editor)
    : QObject(editor), m_editor(editor),
      m_read([this](qsizetype start, qsizetype length) { return range(start, length); })
{
    m_characters = document::utf16Length(range(0, size()));
    // The original area asks only for the notifications sent before a change; they carry all
    // that is needed here too.
    connect(m_editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int, int) {
                onModified(position, type, length);
            });
    connect(m_editor, &QsciScintillaBase::SCN_UPDATEUI, this, [this] { onUpdateUi(); });
}

AccessibleBuffer* AccessibleBuffer::of(const QObject* editor)
{
    return editor ? editor->findChild<AccessibleBuffer*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

QByteArrayView AccessibleBuffer::range(qsizetype start, qsizetype length) const
{
    // Only a range that spans Scintilla's gap moves it, and then by no more than the range.
    const auto* bytes = reinterpret_cast<const char*>(m_editor->SendScintilla(
        Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), static_cast<long>(length)));
    return QByteArrayView(bytes, length);
}

long AccessibleBuffer::size() const
{
    return m_editor->SendScintilla(Sci::SCI_GETLENGTH);
}

void AccessibleBuffer::setLoading(bool loading)
{
    countPendingInsert();
    m_loading = loading;
    m_changes.clear();
    // The loaded text starts with the caret at its start, which needs no announcement.
    m_caret = m_selectionStart = m_selectionEnd = 0;
}

// Typing, pasting, undo, redo, a replace of all matches, an append and a load alike: every
// change of the buffer is followed, or the area's positions would go wrong after it.
void AccessibleBuffer::onModified(int position, int type, int length)
{
    if (!(type & (Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE)))
        return;
    countPendingInsert();
    const bool announced = !m_loading && QAccessible::isActive();
    if (!announced)
        m_changes.clear();
    const int character = announced ? characterAt(position) : 0;
    if (type & Sci::SC_MOD_BEFOREINSERT) {
        m_pendingInsert = {position, length, character, announced};
    } else {
        // The bytes are still in the buffer now; afterwards nobody can read them.
        const QByteArrayView bytes = range(position, length);
        QString removed = announced ? QString::fromUtf8(bytes) : QString();
        const qsizetype characters = announced ? removed.size() : document::utf16Length(bytes);
        m_index.removed(position, length, characters);
        m_characters -= characters;
        if (announced)
            m_changes.append({false, character, std::move(removed)});
    }
    if (announced && !m_announcePending) {
        m_announcePending = true;
        QMetaObject::invokeMethod(this, &AccessibleBuffer::announceChanges, Qt::QueuedConnection);
    }
}

// The notification before an insert does not carry the text; once the insert is done its bytes
// stand at the announced place.
void AccessibleBuffer::countPendingInsert()
{
    if (m_pendingInsert.length <= 0)
        return;
    const PendingInsert insert = std::exchange(m_pendingInsert, {});
    const QByteArrayView bytes = range(insert.byte, insert.length);
    QString inserted = insert.announced ? QString::fromUtf8(bytes) : QString();
    const qsizetype characters = insert.announced ? inserted.size() : document::utf16Length(bytes);
    m_index.inserted(insert.byte, insert.length, characters);
    m_characters += characters;
    if (insert.announced)
        m_changes.append({true, insert.character, std::move(inserted)});
}

// Runs once the user's edit (a key, a paste, an undo, an append) has returned: its changes go
// out in the order they were made, each at the position it had then, and the caret after them.
void AccessibleBuffer::announceChanges()
{
    m_announcePending = false;
    countPendingInsert();
    const QList<Change> changes = std::exchange(m_changes, {});
    if (!QAccessible::isActive())
        return;
    for (const Change& change : changes) {
        if (change.inserted) {
            QAccessibleTextInsertEvent event(m_editor, change.position, change.text);
            QAccessible::updateAccessibility(&event);
        } else {
            QAccessibleTextRemoveEvent event(m_editor, change.position, change.text);
            QAccessible::updateAccessibility(&event);
        }
    }
    onUpdateUi();
}

// Scintilla reports a moved caret or selection when it next paints; what has not changed since
// the last announcement is not announced again.
void AccessibleBuffer::onUpdateUi()
{
    if (m_loading || !QAccessible::isActive())
        return;
    const int caret = characterAt(m_editor->SendScintilla(Sci::SCI_GETCURRENTPOS));
    const long anchorByte = m_editor->SendScintilla(Sci::SCI_GETANCHOR);
    const int anchor = characterAt(anchorByte);
    const int start = qMin(anchor, caret);
    const int end = qMax(anchor, caret);
    const bool selectionChanged = start != m_selectionStart || end != m_selectionEnd;
    const bool hadSelection = m_selectionStart != m_selectionEnd;
    m_selectionStart = start;
    m_selectionEnd = end;
    if (selectionChanged && (start != end || hadSelection)) {
        QAccessibleTextSelectionEvent event(m_editor, start, end);
        event.setCursorPosition(caret);
        QAccessible::updateAccessibility(&event);
    }
    if (caret != m_caret) {
        m_caret = caret;
        QAccessibleTextCursorEvent event(m_editor, caret);
        QAccessible::updateAccessibility(&event);
    }
}

int AccessibleBuffer::characterCount()
{
    countPendingInsert();
    return int(m_characters);
}

int AccessibleBuffer::characterAt(long byte)
{
    countPendingInsert();
    return int(m_index.characterAt(m_read, size(), byte));
}

long AccessibleBuffer::byteAt(int character)
{
    countPendingInsert();
    return long(m_index.byteAt(m_read, size(), character));
}

QString AccessibleBuffer::text(long start, long end) const
{
    return end > start ? QString::fromUtf8(range(start, end - start)) : QString();
}

} // namespace qtui
