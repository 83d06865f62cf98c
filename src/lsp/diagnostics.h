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

// The params of textDocument/publishDiagnostics for the findings of `text`: each finding's range
// from its line and column to the end of what it names, its severity, its kind's word as the
// code, "oskel_check" as the source, its message in `language`. Written straight as JSON: a
// large database has tens of thousands of findings, which Qt's JSON values would take several
// times as long to put together.
// `version`: the client's version of the text checked.
QByteArray diagnosticsParams(const QString& uri, qint64 version, QByteArrayView text,
                             const QList<check::Finding>& findings, check::Language language,
                             PositionEncoding encoding);

} // namespace lsp
