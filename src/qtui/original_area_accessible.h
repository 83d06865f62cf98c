#pragma once

#include <QAccessibleWidget>
#include <QPointer>

class QsciScintilla;

namespace qtui {

class AccessibleBuffer;

// What a screen reader reads of the original area: its text, caret and selection over the
// editor's own buffer, in the UTF-16 characters Qt's accessibility layer counts, and edits made
// through Scintilla's own editing calls, so that they are undone as the user's are. No function
// copies or converts more of the buffer than it is asked for: the whole text of a large database
// is never read for a word or a line.
class OriginalAreaAccessible : public QAccessibleWidget,
                               public QAccessibleTextInterface,
                               public QAccessibleEditableTextInterface {
public:
    OriginalAreaAccessible(QsciScintilla* editor, AccessibleBuffer* buffer);

    // For QAccessible::installFactory: the interface of an original area's editor.
    static QAccessibleInterface* create(const QString& className, QObject* object);

    void* interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    // In characters, and where known (-1: not) in bytes, so that its text is read without
    // converting the characters back.
    struct Segment {
        int start = -1;
        int end = -1;
        long startByte = -1;
        long endByte = -1;
    };
    Segment segmentAt(int offset, QAccessible::TextBoundaryType boundaryType) const;
    QString textOf(Segment segment, int* startOffset, int* endOffset) const;
    QsciScintilla* editor() const;
    bool isReadOnly() const;
    long sendScintilla(unsigned int message, unsigned long wParam = 0, long lParam = 0) const;

    QPointer<AccessibleBuffer> m_buffer;
};

} // namespace qtui
