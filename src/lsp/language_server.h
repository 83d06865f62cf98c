#pragma once

#include "check/database_checker.h"
#include "data/failure.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace lsp {

struct ServerSetup {
    check::Vocabulary vocabulary;
    // The catalogue's words beyond the vocabulary's, for completion.
    QStringList keywords;
    // What the editor's start-up says of a data file of `folder` that it cannot read, as one
    // text.
    std::function<QString(const data::Failure&, const QString& folder)> failureText;
};

// The check as a language server: JSON-RPC over standard input and output, for the editors that
// speak the Language Server Protocol. Serves one client until it says exit, or its input ends;
// returns the exit status the protocol gives (0 after a shutdown, else 1).
int serve(const ServerSetup& setup);

} // namespace lsp
