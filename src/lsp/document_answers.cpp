/*
 * Builds the JSON results of hover and completion requests from one open document. Both turn the
 * client's position into byte offsets in the document's text and leave reading the script to
 * check::ScriptReader. Hover leaves the document as it is, while completion refreshes the word set
 * kept in it once the generation has moved on.
 */
#include "lsp/document_answers.h"

#include "check/script_text.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace lsp {

QJsonValue hoverAnswer(const OpenDocument& document, const check::ScriptReader& reader,
                       Position position, PositionEncoding encoding)
{
    // The character plays no part: a hover anywhere on a header's line gets the tip.
    const qint64 lineNumber = position.line;
    if (lineNumber < 0 || lineNumber >= document.text.lineCount())
        return QJsonValue::Null;
    const QByteArrayView line = document.text.line(qsizetype(lineNumber));
    // Read from the text's start: a header inside a /* comment is none.
    const qsizetype lineStart = document.text.offsetOf({lineNumber, 0}, encoding);
    const QByteArrayView header = check::ScriptReader::itemHeaderOf(
        line, reader.stateBefore(document.text.text(), lineStart));
    if (header.isEmpty())
        return QJsonValue::Null;
    // The header has to be a view into the line's own bytes, since its offset is a pointer
    // difference.
    const qsizetype start = header.data() - line.data();
    const auto place = [&](qsizetype byte) {
        return QJsonObject{{u"line"_s, lineNumber},
                           {u"character"_s, TextDocument::characterOf(line, byte, encoding)}};
    };
    return QJsonObject{
        {u"contents"_s, QJsonObject{{u"kind"_s, u"plaintext"_s},
                                    {u"value"_s, document.folderData->items.tipText(header)}}},
        {u"range"_s,
         QJsonObject{{u"start"_s, place(start)}, {u"end"_s, place(start + header.size())}}},
    };
}

QJsonValue completionAnswer(OpenDocument& document, const check::ScriptReader& reader,
                            Position position, PositionEncoding encoding)
{
    const qsizetype caret = document.text.offsetOf(position, encoding);
    const QByteArray& text = document.text.text();
    // The word before the caret, as the editor's own completion takes it.
    qsizetype wordStart = caret;
    // With the caret at 5 and the nearest non-word byte at 2, wordStart stops at 3 and the prefix
    // is two bytes long.
    while (wordStart > 0 && check::isWordByte(text[wordStart - 1]))
        --wordStart;
    // Read once for each text: a client asks again at every letter typed.
    if (document.usedWordsGeneration != document.generation) {
        document.usedWords = check::ScriptReader::usedWords(text);
        // It starts as the largest quint64, so the first request for a document reads the words.
        document.usedWordsGeneration = document.generation;
    }
    const QString prefix =
        QString::fromUtf8(QByteArrayView(text).sliced(wordStart, caret - wordStart));
    QJsonArray items;
    // CompletionItemKind 14: a keyword of the language.
    for (const QString& word : reader.completions(prefix, document.usedWords))
        items.append(QJsonObject{{u"label"_s, word}, {u"kind"_s, 14}});
    return QJsonObject{{u"isIncomplete"_s, false}, {u"items"_s, items}};
}

} // namespace lsp
