#pragma once

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringView>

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
    // A pair of bytes that Windows reads as a character it writes with other bytes (EE E0 for
    // 髙): readable, and kept as it is. Named with the unreadable bytes on the command line,
    // where a filter for that word has always caught these bytes.
    SecondCode,
};

// Errors first: a list sorted by severity shows what breaks the server at its top.
enum class Severity { Error, Warning, Note };

// One finding of the check. Plain values, so that it can leave the thread that found it.
// A large database gives tens of thousands of findings, most of them naming one word: what a
// finding names, and what it names beside, are one text, so that a finding costs one string.
class Finding {
public:
    Finding() = default;
    // `other`: what the subject names beside (see other()). Several findings that name the
    // same pair can share one text: joinTexts() makes it once.
    Finding(Kind kind, int line, int column, QStringView subject, QStringView other = {})
        : Finding(kind, line, column, joinTexts(subject, other), int(subject.size()))
    {
    }
    Finding(Kind kind, int line, int column, QString joined, int subjectLength)
        : kind(kind), line(line), column(column), m_number(subjectLength),
          m_texts(std::move(joined))
    {
    }
    // A second block of an item header: the header and the line of the first block.
    static Finding duplicate(int line, int column, QString header, int firstLine)
    {
        Finding finding(Kind::DuplicateItem, line, column, std::move(header), 0);
        finding.m_number = firstLine;
        return finding;
    }
    static QString joinTexts(QStringView subject, QStringView other)
    {
        QString joined;
        joined.reserve(subject.size() + other.size());
        return joined.append(subject).append(other);
    }

    // What it names: the event, the item header, the word, the control word, the character (for
    // a second code, the character it is read as; other() is then its bytes, "EE E0").
    QStringView subject() const
    {
        return kind == Kind::DuplicateItem ? QStringView(m_texts)
                                           : QStringView(m_texts).first(m_number);
    }
    // What it names beside: the block of a missing return, the keyword a misspelling probably
    // means, the word that would close an if or a while; for characters, how many on the line.
    QStringView other() const
    {
        return kind == Kind::DuplicateItem ? QStringView() : QStringView(m_texts).sliced(m_number);
    }
    // The line of the first block of a duplicate item header.
    int otherLine() const { return kind == Kind::DuplicateItem ? m_number : 0; }

    Kind kind = Kind::OutsideBlock;
    // From 1. The column counts characters as the original area does (UTF-16 units).
    int line = 0;
    int column = 0;

    friend bool operator==(const Finding&, const Finding&) = default;

private:
    // The subject's length in the text, or for a duplicate item the first block's line.
    int m_number = 0;
    QString m_texts;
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
// The same put at the end of `text`, for a writer that gathers many in one text.
void appendFinding(QString& text, const Finding& finding, Language language);

// How many findings of each severity, by Severity.
struct Counts {
    int errors = 0;
    int warnings = 0;
    int notes = 0;
};
Counts countFindings(const QList<Finding>& findings);
// The counts as one line: "エラー 1 件、警告 0 件、情報 2 件", "1 error, 0 warnings, 2 notes".
QString formatCounts(const Counts& counts, Language language = Language::Japanese);

} // namespace check

// A large database can give tens of thousands of findings: the list grows by moving its bytes.
Q_DECLARE_TYPEINFO(check::Finding, Q_RELOCATABLE_TYPE);
