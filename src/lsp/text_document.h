#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace lsp {

// How a client counts the characters of a position on its line: LSP's own default, UTF-16
// units, or bytes of UTF-8 where both sides agree on them.
enum class PositionEncoding { Utf16, Utf8 };

// A place in a document as a client names it: a line from 0 and a character on it from 0.
struct Position {
    qint64 line = 0;
    qint64 character = 0;
};

// An open document as the client has it: its text in UTF-8, the one copy the server keeps, and
// where each line begins, so that a change of one line costs that line and a move of the
// numbers after it, never a copy or a new reading of the whole text. Lines end at LF, CR LF or
// a lone CR, as a client counts them.
class TextDocument {
public:
    explicit TextDocument(QByteArray text = {});

    const QByteArray& text() const { return m_text; }
    // Lines, at least one (an empty text is one empty line).
    qsizetype lineCount() const { return qsizetype(m_lineStarts.size()); }
    // The bytes of line `line` (from 0), without its line end.
    QByteArrayView line(qsizetype line) const;

    // The byte of a position. A line past the last is the text's end; a character past its
    // line's end is that end, as the protocol has it.
    qsizetype offsetOf(Position position, PositionEncoding encoding) const;
    // The position of a byte of line `line`, counted as `encoding` counts.
    static qint64 characterOf(QByteArrayView line, qsizetype byte, PositionEncoding encoding);

    // The text between two positions (the later may come first: nothing is removed) made
    // `replacement`.
    void replace(Position from, Position to, QByteArrayView replacement, PositionEncoding encoding);
    void setText(QByteArray text);

private:
    void replaceBytes(qsizetype start, qsizetype end, QByteArrayView replacement);

    QByteArray m_text;
    // Four bytes a line: a document of 60 MB has some three million lines. Its first is 0.
    std::vector<quint32> m_lineStarts;
};

} // namespace lsp
