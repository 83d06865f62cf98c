#pragma once

#include "document/line_ends.h"
#include "ui/original_area.h"

#include <vector>

class QMouseEvent;
class QsciScintilla;

namespace qtui {

class AccessibleBuffer;

// The original area on a QScintilla editor. The editor holds the script database as a UTF-8
// buffer; every position the logic sees counts UTF-16 characters of the text, so the area
// converts between the two through the character positions that the buffer's accessible side
// keeps up to date from the editor's change notifications, instead of counting a
// multi-megabyte buffer from its start at every locate or keystroke.
class ScintillaOriginalArea : public ui::OriginalArea {
    Q_OBJECT

public:
    // Sets the editor up as the original area: plain text, no wrapping, typed line ends as the
    // text's own (CR LF until it has any), undo. The editor stays owned by its parent widget.
    explicit ScintillaOriginalArea(QsciScintilla* editor, QObject* parent = nullptr);
    ~ScintillaOriginalArea() override;

    QString text() const override;
    int length() const override;

    void load(const QString& text) override;
    void loadUtf8(qsizetype sizeHint, const std::function<bool(QByteArray&)>& nextPiece) override;
    QByteArray utf8Text() const override;
    void beforeNextChange(std::function<void()> wait) override;
    void append(const QString& text) override;

    ui::TextRange findWholeWord(const QString& what) const override;

    void setSelection(int start, int length) override;
    ui::TextRange selection() const override;
    QString selectedText() const override;

    void setFocus() override;

    ui::Utf8Range selectionUtf8() const override;
    void showUtf8(ui::Utf8Range range) override;
    void replaceUtf8(const QList<ui::Utf8Range>& ranges, QByteArrayView with) override;
    int lineCount() const override;
    int caretLine() const override;
    void goToLine(int line) override;

    // The caret's column from 0, in characters of its line (a tab is one).
    int caretColumn() const;
    // The line ends the text holds, kept up to date through every edit.
    document::LineEndCounts lineEnds() const;

    // The margin of line numbers at the left of the text.
    void setLineNumbersShown(bool shown);
    bool lineNumbersShown() const { return m_lineNumbers; }

    bool isModified() const override;
    void setModified(bool modified) override;
    void setEditListener(ui::EditListener* listener) override { m_listener = listener; }

    QsciScintilla* editor() const { return m_editor; }

signals:
    // After setModified(): the area may count as modified without an edit.
    void modifiedSet();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guardClick(QMouseEvent* event);
    void onModified(int position, int type, int length);
    void followCaretLine();
    void scrollWithContext();
    void revealLines(long from, long to);
    void fitLineNumberMargin();
    void beginLoad();
    // `lineEnds`: those of the text loaded.
    void endLoad(const document::LineEndCounts& lineEnds);
    void countPendingInsert() const;
    char byteAt(long position) const;
    void followLineEnds();
    void announceChange();
    void waitForReaders();
    QByteArrayView buffer() const;
    long bytePosition(int character) const;
    int characterPosition(long byte) const;

    QsciScintilla* m_editor;
    // Owned by the editor, beside which the editor's accessible interface finds it. It holds
    // the length and the character positions of the text for this area too.
    AccessibleBuffer* m_accessible = nullptr;
    // The last insert, told to the listener once it has reached the buffer.
    struct PendingInsert {
        long position = 0;
        long length = 0;
        // Whether the listener is to hear of it, and as an append.
        bool told = false;
        bool appended = false;
        // Whether its line ends are to be counted (a load counts its text once, at its end).
        bool counted = false;
    };
    mutable PendingInsert m_pendingInsert;
    bool m_changePending = false;
    mutable document::LineEndCounts m_lineEnds;
    // Set while load() or append() replace or add text: they raise one textChanged at the end
    // rather than one per notification.
    bool m_batch = false;
    // Set while load() replaces the text, which the listener is told as one load.
    bool m_loading = false;
    bool m_appending = false;
    ui::EditListener* m_listener = nullptr;
    // What the readers of the buffer on other threads have the next change wait for.
    std::vector<std::function<void()>> m_beforeChange;
    // Scintilla's save point can only say "unmodified"; a forced "modified" is kept here.
    bool m_forcedModified = false;
    // How fast the caret blinks where lines are of a usual length.
    int m_caretPeriod = 0;
    bool m_lineNumbers = false;
    // Digits the line-number margin was last made wide enough for.
    int m_marginDigits = 0;
};

} // namespace qtui
