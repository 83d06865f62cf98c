#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace ui {

// A range of the original area's text, in characters (UTF-16 code units, a line end counting
// as the characters it holds): start, and the position just after the last character.
struct TextRange {
    int start = -1;
    int end = -1;
    bool isValid() const { return start >= 0; }
    friend bool operator==(const TextRange&, const TextRange&) = default;
};

// A range of the original area's UTF-8 buffer (OriginalArea::utf8Text()), in bytes: start, and
// the byte just after the last. What searching works with, so that a search never converts the
// text into another form.
struct Utf8Range {
    qsizetype start = -1;
    qsizetype end = -1;
    bool isValid() const { return start >= 0; }
    friend bool operator==(const Utf8Range&, const Utf8Range&) = default;
};

// Told of every change of the original area's text as its UTF-8 buffer sees it, in the order
// they are made. Positions and lengths count bytes of that buffer. A load is no edit: it
// replaces the text and is told once, when done.
class EditListener {
public:
    virtual ~EditListener() = default;
    virtual void loaded() = 0;
    // Before each change, while the buffer still holds the text as it was.
    virtual void changing() = 0;
    // Once the bytes are in the buffer, before any later change. `appended`: they come from an
    // append (the user's Command1), not from typing.
    virtual void inserted(qint64 position, QByteArrayView utf8, bool appended) = 0;
    // Before the bytes go.
    virtual void removing(qint64 position, qint64 length) = 0;
};

// The original area: the editor that holds the script database as plain text. Positions and
// lengths count characters of the text, never bytes of a buffer.
class OriginalArea : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QString text() const = 0;
    // Length of the text in characters.
    virtual int length() const = 0;

    // Replaces the whole text as a freshly loaded document: no undo step back to the old text,
    // and the area counts as unmodified.
    virtual void load(const QString& text) = 0;
    // Replaces the whole text as load() does, from UTF-8 that `nextPiece` appends to the array
    // it is given, one piece a call, until it returns false: a large database goes into the
    // editor's buffer as it is decoded, never standing whole in a second form beside it.
    // `sizeHint`: about how many bytes the pieces make together. Throws std::bad_alloc when the
    // text does not fit into memory; the area is then empty, never a part of the text.
    virtual void loadUtf8(qsizetype sizeHint, const std::function<bool(QByteArray&)>& nextPiece)
    {
        QByteArray utf8;
        utf8.reserve(sizeHint);
        while (nextPiece(utf8)) {
        }
        load(QString::fromUtf8(utf8));
    }
    // The text in UTF-8. An area that keeps it so hands out its buffer as it lies, without a
    // copy; it stays valid until the text next changes.
    virtual QByteArray utf8Text() const { return text().toUtf8(); }
    // Runs `wait` once, on this thread, just before the text next changes or the area goes, so
    // that another thread may read utf8Text() as it lies until `wait` returns. An area whose
    // utf8Text() is a copy of its own never needs to call it.
    virtual void beforeNextChange(std::function<void()> wait) { Q_UNUSED(wait); }

    // Adds text at the end as one undo step, keeping the view where it was.
    virtual void append(const QString& text) = 0;

    // The first whole-word occurrence of `what` in the whole text, letters compared without
    // regard to case (the word rule and the folding of whole_word.h); an invalid range when
    // none. The range is that of the text found, which need not spell `what` letter for letter.
    virtual TextRange findWholeWord(const QString& what) const = 0;

    // Caret at `start`, `length` characters selected after it.
    virtual void setSelection(int start, int length) = 0;
    virtual TextRange selection() const = 0;
    virtual QString selectedText() const = 0;

    virtual void setFocus() = 0;

    // The selection in bytes of utf8Text().
    virtual Utf8Range selectionUtf8() const = 0;
    // Selects the bytes of `range` (on character boundaries) and scrolls them into view with a
    // few lines of context around them.
    virtual void showUtf8(Utf8Range range) = 0;
    // Replaces each range (ascending, none overlapping another) by `with`, all as one undo
    // step, and selects the last text put in.
    virtual void replaceUtf8(const QList<Utf8Range>& ranges, QByteArrayView with) = 0;

    // Lines of the text, counted from 0; an empty text has one line.
    virtual int lineCount() const = 0;
    // The line the caret stands on.
    virtual int caretLine() const = 0;
    // Caret at the start of `line`, nothing selected, the line scrolled into view.
    virtual void goToLine(int line) = 0;

    // Who is told of each change from now on; nullptr for nobody. An area that cannot tell
    // ignores it.
    virtual void setEditListener(EditListener* listener) { Q_UNUSED(listener); }

    // Whether the text was changed since it was loaded or last saved.
    virtual bool isModified() const = 0;
    virtual void setModified(bool modified) = 0;

signals:
    // After every change of the text, whatever its cause: typing, pasting, load, append.
    void textChanged();
};

} // namespace ui
