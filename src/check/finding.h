#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>

namespace check {

// What a finding is about. The order is the order of the kinds in the command line's help.
enum class Kind {
    MissingReturn,
    UnclosedComment,
    UnbalancedIf,
    DuplicateItem,
    UnknownEvent,
    LikelyMisspelling,
    UnknownItem,
    OutsideBlock,
    UnreadableBytes,
    UnwritableCharacter,
};

// Errors first: a list sorted by severity shows what breaks the server at its top.
enum class Severity { Error, Warning, Note };

// One finding of the check. Plain values, so that it can leave the thread that found it.
struct Finding {
    Kind kind = Kind::OutsideBlock;
    // From 1. The column counts characters as the original area does (UTF-16 units).
    int line = 0;
    int column = 0;
    // The line of the first block of a duplicate item header.
    int otherLine = 0;
    // What it names: the event, the item header, the word, the control word, the character.
    QString subject;
    // What it names beside: the block of a missing return, the keyword a misspelling probably
    // means, the word that would close an if or a while; for characters, how many on the line.
    QString other;

    friend bool operator==(const Finding&, const Finding&) = default;
};

Severity severityOf(Kind kind);
// The stable English word of the command line's output: "missing-return" …
QLatin1StringView kindName(Kind kind);

enum class Language { Japanese, English };
QString message(const Finding& finding, Language language = Language::Japanese);

// "error", "warning" or "note", as compilers write them.
QLatin1StringView severityName(Severity severity);
// The finding as compilers write one, without the file name: "LINE:COLUMN: error: KIND: message".
QString formatFinding(const Finding& finding, Language language = Language::Japanese);

// How many findings of each severity, by Severity.
struct Counts {
    int errors = 0;
    int warnings = 0;
    int notes = 0;
};
Counts countFindings(const QList<Finding>& findings);

} // namespace check

// A large database can give tens of thousands of findings: the list grows by moving its bytes.
Q_DECLARE_TYPEINFO(check::Finding, Q_RELOCATABLE_TYPE);
