#pragma once

#include "check/script_reader.h"
#include "lsp/folder_data.h"
#include "lsp/text_document.h"

#include <QJsonValue>
#include <QSet>
#include <QString>

#include <memory>

namespace lsp {

// A database the client has open, as the server keeps it.
struct OpenDocument {
    TextDocument text;
    QString folder;
    std::shared_ptr<const FolderData> folderData;
    // Counts the changes of the text (and of the files beside it) the server has seen.
    quint64 generation = 0;
    // The client's own number for the text.
    qint64 version = 0;
    // The words the text uses, for completion, as of usedWordsGeneration.
    QSet<QByteArray> usedWords;
    quint64 usedWordsGeneration = ~quint64(0);
};

// textDocument/hover: on an item header's line, the item's name and file as the editor's tip
// gives them, over the header; null elsewhere.
QJsonValue hoverAnswer(const OpenDocument& document, const check::ScriptReader& reader,
                       Position position, PositionEncoding encoding);

// textDocument/completion: the editor's completion words for the word before `position`.
QJsonValue completionAnswer(OpenDocument& document, const check::ScriptReader& reader,
                            Position position, PositionEncoding encoding);

} // namespace lsp
