#include "check/finding.h"

#include <iterator>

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
    {Kind::SecondCode, Severity::Note, "unreadable-bytes"_L1},
};

const KindRow& rowOf(Kind kind)
{
    return kKinds[int(kind)];
}

// The messages by kind, in the order of Kind: %1 the subject, %2 what it names beside, %3 the
// line of the first block.
struct MessageRow {
    QStringView japanese;
    QStringView english;
};

constexpr MessageRow kMessages[] = {
    {u"%2 のイベント %1 が return で終わっていません", u"event %1 of %2 does not end in return"},
    {u"/* のコメントが閉じられていません", u"/* comment is never closed"},
    {u"%1 に対応する %2 がありません", u"%1 without %2"},
    {u"%1 のブロックは %3 行目にもあります", u"%1 has a block on line %3 already"},
    {u"イベント %1 はイベント表にありません (%2)", u"event %1 is not in the event table (%2)"},
    {u"%1 は %2 ではありませんか", u"%1: did you mean %2?"},
    {u"%1 はアイテムファイルにありません", u"%1 is in none of the item files"},
    {u"どのブロックのイベントにも属さない行です", u"line belongs to no event of any block"},
    {u"コードページ932で読めないバイト %1 があります (この行に %2 個)",
     u"byte %1 that code page 932 cannot read (%2 on this line)"},
    {u"コードページ932で保存出来ない文字「%1」があります (この行に %2 個)",
     u"character \"%1\" that code page 932 cannot save (%2 on this line)"},
    {u"%1 の別のコード (%2) です。そのまま保存されます",
     u"another code of %1 (%2), which Windows reads as %1; it is saved as it is"},
};

} // namespace

Severity severityOf(Kind kind)
{
    return rowOf(kind).severity;
}

QLatin1StringView kindName(Kind kind)
{
    return rowOf(kind).name;
}

namespace {

// A number's digits, without a QString of its own: a large database writes two for each of
// hundreds of thousands of findings.
void appendNumber(QString& text, int number)
{
    char16_t digits[12];
    char16_t* const end = digits + std::size(digits);
    char16_t* first = end;
    const bool negative = number < 0;
    unsigned value = negative ? 0u - unsigned(number) : unsigned(number);
    do {
        *--first = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    if (negative)
        *--first = u'-';
    text.append(reinterpret_cast<const QChar*>(first), end - first);
}

void appendMessage(QString& text, const Finding& finding, Language language)
{
    const bool japanese = language == Language::Japanese;
    // An event before any block has no block to name.
    if (finding.kind == Kind::MissingReturn && finding.other().isEmpty()) {
        text.append((japanese ? u"ブロックの外のイベント %1 が return で終わっていません"_s
                              : u"event %1 outside any block does not end in return"_s)
                        .arg(finding.subject()));
        return;
    }
    const MessageRow& row = kMessages[int(finding.kind)];
    const QStringView form = japanese ? row.japanese : row.english;
    // The event table's names come joined the Japanese way; a name is a word, so every ・ is a
    // joint.
    const QString other = !japanese && finding.kind == Kind::UnknownEvent
                              ? finding.other().toString().replace(u'・', u", "_s)
                              : QString();
    const QStringView values[] = {finding.subject(), other.isNull() ? finding.other() : other};
    // In one pass: a subject may hold a "%2" of its own, which stays as it is. The form's text
    // goes in run by run: a large database writes hundreds of thousands of these.
    qsizetype run = 0;
    for (qsizetype i = 0; i + 1 < form.size(); ++i) {
        if (form[i] == u'%' && form[i + 1] >= u'1' && form[i + 1] <= u'3') {
            text.append(form.sliced(run, i - run));
            if (form[i + 1] == u'3')
                appendNumber(text, finding.otherLine());
            else
                text.append(values[form[i + 1].unicode() - u'1']);
            run = ++i + 1;
        }
    }
    text.append(form.sliced(run));
}

} // namespace

QString message(const Finding& finding, Language language)
{
    const QStringView subject = finding.subject();
    const QStringView other = finding.other();
    QString text;
    text.reserve(64 + subject.size() + 2 * other.size());
    appendMessage(text, finding, language);
    return text;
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
    // Put together piece by piece in one text rather than by arg(), which reads the whole text
    // again for each number.
    const QLatin1StringView severity = severityName(severityOf(finding.kind));
    const QLatin1StringView kind = kindName(finding.kind);
    QString line;
    line.reserve(96 + severity.size() + kind.size() + finding.subject().size() +
                 2 * finding.other().size());
    appendFinding(line, finding, language);
    return line;
}

void appendFinding(QString& text, const Finding& finding, Language language)
{
    appendNumber(text, finding.line);
    text.append(u':');
    appendNumber(text, finding.column);
    text.append(u": ")
        .append(severityName(severityOf(finding.kind)))
        .append(u": ")
        .append(kindName(finding.kind))
        .append(u": ");
    appendMessage(text, finding, language);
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

QString formatCounts(const Counts& counts, Language language)
{
    if (language == Language::Japanese)
        return u"エラー %1 件、警告 %2 件、情報 %3 件"_s.arg(counts.errors)
            .arg(counts.warnings)
            .arg(counts.notes);
    const auto many = [](int count, QLatin1StringView one, QLatin1StringView more) {
        return u"%1 %2"_s.arg(count).arg(count == 1 ? one : more);
    };
    return u"%1, %2, %3"_s.arg(many(counts.errors, "error"_L1, "errors"_L1),
                               many(counts.warnings, "warning"_L1, "warnings"_L1),
                               many(counts.notes, "note"_L1, "notes"_L1));
}

} // namespace check
