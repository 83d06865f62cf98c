#pragma once

#include "check/finding.h"
#include "lsp/text_document.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace lsp {

// `text` as a JSON string, quotes and escapes and all, appended to `out`.
void appendJsonString(QByteArray& out, QByteArrayView utf8);

// How many notes of one kind are published; the rest are one diagnostic that says how many, as
// oskel_check folds them. A database of blocks whose items no item file holds has a note for
// every block: hundreds of thousands, more bytes than the text itself for every change, which
// would bury its few errors in an editor's list as on a console.
inline constexpr int kNotesPublished = 100;

// The params of textDocument/publishDiagnostics for the findings of `text`: each finding's range
// from its line and column to the end of what it names, its severity, its kind's word as the
// code, "oskel_check" as the source, its message in `language`. Every error and warning, and
// kNotesPublished notes of each kind. Written straight as JSON: a large database has tens of
// thousands of findings, which Qt's JSON values would take several times as long to put
// together.
// `version`: the client's version of the text checked.
QByteArray diagnosticsParams(const QString& uri, qint64 version, QByteArrayView text,
                             const QList<check::Finding>& findings, check::Language language,
                             PositionEncoding encoding);

} // namespace lsp
