#pragma once

#include "check/finding.h"

#include <QList>
#include <QStringView>

namespace oskelcheck {

// The kinds as the command line names them, each word once, in the order of the help: a second
// code goes by the word of the unreadable bytes.
QList<check::Kind> namedKinds();

// What a kind of finding is about, in a few words: the help's list and the rules of a SARIF log.
QStringView kindDescription(check::Kind kind, check::Language language);

} // namespace oskelcheck
