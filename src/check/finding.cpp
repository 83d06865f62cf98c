#include "check/finding.h"

using namespace Qt::StringLiterals;

namespace check {

namespace {

struct KindRow {
    Kind kind;
    Severity severity;
    QLatin1StringView name;
};

constexpr KindRow kKinds[] = {
    {Kind::MissingReturn, Severity::Error, "missing-return"_L1},
    {Kind::UnclosedComment, Severity::Error, "unclosed-comment"_L1},
    {Kind::UnbalancedIf, Severity::Error, "unbalanced-if"_L1},
    {Kind::DuplicateItem, Severity::Warning, "duplicate-item"_L1},
    {Kind::UnknownEvent, Severity::Warning, "unknown-event"_L1},
    {Kind::LikelyMisspelling, Severity::Warning, "likely-misspelling"_L1},
    {Kind::UnknownItem, Severity::Note, "unknown-item"_L1},
    {Kind::OutsideBlock, Severity::Note, "outside-block"_L1},
    {Kind::UnreadableBytes, Severity::Note, "unreadable-bytes"_L1},
    {Kind::UnwritableCharacter, Severity::Note, "unwritable-character"_L1},
};

const KindRow& rowOf(Kind kind)
{
    return kKinds[int(kind)];
}

QString japanese(const Finding& f)
{
    const QString& s = f.subject;
    switch (f.kind) {
    case Kind::MissingReturn:
        return f.other.isEmpty()
                   ? u"ブロックの外のイベント %1 が return で終わっていません"_s.arg(s)
                   : u"%1 のイベント %2 が return で終わっていません"_s.arg(f.other, s);
    case Kind::UnclosedComment:
        return u"/* のコメントが閉じられていません"_s;
    case Kind::UnbalancedIf:
        return u"%1 に対応する %2 がありません"_s.arg(s, f.other);
    case Kind::DuplicateItem:
        return u"%1 のブロックは %2 行目にもあります"_s.arg(s).arg(f.otherLine);
    case Kind::UnknownEvent:
        return u"イベント %1 はイベント表にありません (%2)"_s.arg(s, f.other);
    case Kind::LikelyMisspelling:
        return u"%1 は %2 ではありませんか"_s.arg(s, f.other);
    case Kind::UnknownItem:
        return u"%1 はアイテムファイルにありません"_s.arg(s);
    case Kind::OutsideBlock:
        return u"どのブロックのイベントにも属さない行です"_s;
    case Kind::UnreadableBytes:
        return u"コードページ932で読めないバイト %1 があります (この行に %2 個)"_s.arg(s, f.other);
    case Kind::UnwritableCharacter:
        return u"コードページ932で保存出来ない文字「%1」があります (この行に %2 個)"_s.arg(
            s, f.other);
    }
    return QString();
}

QString english(const Finding& f)
{
    const QString& s = f.subject;
    switch (f.kind) {
    case Kind::MissingReturn:
        return f.other.isEmpty() ? u"event %1 outside any block does not end in return"_s.arg(s)
                                 : u"event %2 of %1 does not end in return"_s.arg(f.other, s);
    case Kind::UnclosedComment:
        return u"/* comment is never closed"_s;
    case Kind::UnbalancedIf:
        return u"%1 without %2"_s.arg(s, f.other);
    case Kind::DuplicateItem:
        return u"%1 has a block on line %2 already"_s.arg(s).arg(f.otherLine);
    case Kind::UnknownEvent:
        return u"event %1 is not in the event table (%2)"_s.arg(s, f.other);
    case Kind::LikelyMisspelling:
        return u"%1: did you mean %2?"_s.arg(s, f.other);
    case Kind::UnknownItem:
        return u"%1 is in none of the item files"_s.arg(s);
    case Kind::OutsideBlock:
        return u"line belongs to no event of any block"_s;
    case Kind::UnreadableBytes:
        return u"byte %1 that code page 932 cannot read (%2 on this line)"_s.arg(s, f.other);
    case Kind::UnwritableCharacter:
        return u"character \"%1\" that code page 932 cannot save (%2 on this line)"_s.arg(s,
                                                                                         f.other);
    }
    return QString();
}

} // namespace

Severity severityOf(Kind kind)
{
    return rowOf(kind).severity;
}

QLatin1StringView kindName(Kind kind)
{
    return rowOf(kind).name;
}

QString message(const Finding& finding, Language language)
{
    return language == Language::Japanese ? japanese(finding) : english(finding);
}

QLatin1StringView severityName(Severity severity)
{
    switch (severity) {
    case Severity::Error:
        return "error"_L1;
    case Severity::Warning:
        return "warning"_L1;
    case Severity::Note:
        break;
    }
    return "note"_L1;
}

QString formatFinding(const Finding& finding, Language language)
{
    return u"%1:%2: %3: %4: %5"_s.arg(finding.line)
        .arg(finding.column)
        .arg(severityName(severityOf(finding.kind)), kindName(finding.kind),
             message(finding, language));
}

Counts countFindings(const QList<Finding>& findings)
{
    Counts counts;
    for (const Finding& f : findings) {
        switch (severityOf(f.kind)) {
        case Severity::Error:
            ++counts.errors;
            break;
        case Severity::Warning:
            ++counts.warnings;
            break;
        case Severity::Note:
            ++counts.notes;
            break;
        }
    }
    return counts;
}

} // namespace check
