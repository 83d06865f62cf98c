#include "check/database_checker.h"

#include "data/cp932.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

using namespace Qt::StringLiterals;

namespace check {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::string_view viewOf(QByteArrayView bytes)
{
    return {bytes.data(), size_t(bytes.size())};
}

QString textOf(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The words of the language itself: never a command the catalogue lacks, never a misspelling.
const std::unordered_set<std::string_view>& languageWords()
{
    static const std::unordered_set<std::string_view> words = {
        "item", "event", "return", "if", "elseif", "else", "endif", "while", "endwhile", "var",
    };
    return words;
}

// One code point of UTF-8 at `at`, and how many bytes it takes; a byte that starts none is
// taken alone, as U+FFFD.
struct CodePoint {
    char32_t point;
    int bytes;
};

CodePoint codePointAt(std::string_view s, size_t at)
{
    const auto byte = [&](size_t i) { return uchar(s[i]); };
    const uchar lead = byte(at);
    int length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + size_t(length) > s.size())
        return {0xFFFD, 1};
    char32_t point = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const uchar next = byte(at + size_t(i));
        if ((next & 0xC0) != 0x80)
            return {0xFFFD, 1};
        point = point << 6 | (next & 0x3F);
    }
    // Overlong forms and surrogates are no characters either.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kSmallest[length] || (point >= 0xD800 && point < 0xE000) || point > 0x10FFFF)
        return {0xFFFD, 1};
    return {point, length};
}

// Characters as the original area counts them, UTF-16 units, in the bytes before `end`.
int unitsBefore(std::string_view line, size_t end)
{
    int units = 0;
    for (size_t i = 0; i < end;) {
        if (uchar(line[i]) < 0x80) {
            ++units;
            ++i;
            continue;
        }
        const CodePoint c = codePointAt(line, i);
        units += c.point >= 0x10000 ? 2 : 1;
        i += size_t(c.bytes);
    }
    return units;
}

struct Opened {
    std::string_view word;
    int line = 0;
    int column = 0;
    qsizetype offset = 0;
};

struct Section {
    std::string_view event;
    QString block;
    int line = 0;
    int column = 0;
    qsizetype offset = 0;
    // The ifs and whiles not yet closed, innermost last.
    QList<Opened> open;
};

// A word in a section that the catalogue does not know, and where it stood the first two
// times: a word used more often is a command, never a slip of the keyboard.
struct WordUse {
    int count = 0;
    Opened first[2];
};

class Checker {
public:
    Checker(QByteArrayView text, const Vocabulary& vocabulary, const QStringList& itemHeaders)
        : m_text(viewOf(text))
    {
        for (const QString& event : vocabulary.events)
            m_events.insert(event.toUtf8());
        for (const QString& command : vocabulary.commands)
            m_commandBytes.append(command.toUtf8());
        for (const QByteArray& command : m_commandBytes)
            m_commands.insert(viewOf(command));
        for (const QString& header : itemHeaders)
            m_knownItems.insert(header.toCaseFolded());
        for (const data::ByteCharacter& b : data::byteCharacters())
            m_byteOf.insert(b.character, b.byte);
        QStringList names(vocabulary.events.begin(), vocabulary.events.end());
        m_eventList = names.join(u'・');
    }

    QList<Finding> run();

private:
    void readLine(size_t start, size_t end);
    void checkCharacters(std::string_view line, size_t start);
    // The line with its comments blanked out, byte for byte, so that offsets stay.
    std::string_view codeOf(std::string_view line);
    void readCode(std::string_view code, size_t start);

    void startBlock(QString name, bool item);
    void startSection(std::string_view code, size_t nameAt, size_t start);
    void endSection(bool returned);
    void control(std::string_view word, size_t at, size_t start);
    void outside(size_t start, size_t at);
    void addMisspellings();

    void add(Kind kind, size_t offset, QString subject = {}, QString other = {},
             int otherLine = 0);
    Opened here(std::string_view word, size_t offset) const;
    int columnOf(size_t offset) const
    {
        return 1 + unitsBefore(m_text.substr(m_lineStart), offset - m_lineStart);
    }

    std::string_view m_text;
    QSet<QByteArray> m_events;
    QList<QByteArray> m_commandBytes;
    std::unordered_set<std::string_view> m_commands;
    QSet<QString> m_knownItems;
    QHash<char16_t, uchar> m_byteOf;
    QString m_eventList;

    QList<Finding> m_findings;
    int m_line = 0;
    size_t m_lineStart = 0;

    bool m_inComment = false;
    Opened m_commentStart;
    std::string m_code;

    // The block the line belongs to; an item block or a block of another kind (`Buff "…"`),
    // whose lines outside its events are its own business.
    bool m_inBlock = false;
    bool m_itemBlock = false;
    QString m_block;
    std::optional<Section> m_section;
    QHash<QString, int> m_firstLineOf;
    std::unordered_map<std::string_view, WordUse> m_unknownWords;
};

Opened Checker::here(std::string_view word, size_t offset) const
{
    return {word, m_line, columnOf(offset), qsizetype(offset)};
}

void Checker::add(Kind kind, size_t offset, QString subject, QString other, int otherLine)
{
    m_findings.append({kind, m_line, columnOf(offset), qsizetype(offset), std::move(subject),
                       std::move(other), otherLine});
}

QList<Finding> Checker::run()
{
    size_t start = 0;
    while (start < m_text.size()) {
        size_t end = start;
        while (end < m_text.size() && m_text[end] != '\n' && m_text[end] != '\r')
            ++end;
        ++m_line;
        m_lineStart = start;
        readLine(start, end);
        if (end < m_text.size() && m_text[end] == '\r' && end + 1 < m_text.size() &&
            m_text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    if (m_section)
        endSection(false);
    if (m_inComment)
        m_findings.append({Kind::UnclosedComment, m_commentStart.line, m_commentStart.column,
                           m_commentStart.offset, {}, {}});
    addMisspellings();
    std::stable_sort(m_findings.begin(), m_findings.end(),
                     [](const Finding& a, const Finding& b) { return a.offset < b.offset; });
    return std::move(m_findings);
}

void Checker::readLine(size_t start, size_t end)
{
    const std::string_view line = m_text.substr(start, end - start);
    bool high = false;
    bool slash = false;
    for (const char c : line) {
        high |= uchar(c) >= 0x80;
        slash |= c == '/';
    }
    if (high)
        checkCharacters(line, start);
    readCode(m_inComment || slash ? codeOf(line) : line, start);
}

void Checker::checkCharacters(std::string_view line, size_t start)
{
    struct Seen {
        size_t at = 0;
        QString subject;
        int count = 0;
    } unreadable, unwritable;
    for (size_t i = 0; i < line.size();) {
        if (uchar(line[i]) < 0x80) {
            ++i;
            continue;
        }
        const CodePoint c = codePointAt(line, i);
        const auto byte =
            c.point < 0x10000 ? m_byteOf.constFind(char16_t(c.point)) : m_byteOf.cend();
        if (byte != m_byteOf.cend()) {
            if (unreadable.count++ == 0) {
                unreadable.at = i;
                unreadable.subject =
                    u'x' + QString::number(*byte, 16).toUpper().rightJustified(2, u'0');
            }
        } else if (!data::canEncodeCp932(c.point)) {
            if (unwritable.count++ == 0) {
                unwritable.at = i;
                unwritable.subject = c.point == 0xFFFD ? QString(QChar(0xFFFD))
                                                       : QString::fromUcs4(&c.point, 1);
            }
        }
        i += size_t(c.bytes);
    }
    for (const auto& [kind, seen] : {std::pair{Kind::UnreadableBytes, &unreadable},
                                     std::pair{Kind::UnwritableCharacter, &unwritable}}) {
        if (seen->count > 0)
            add(kind, start + seen->at, seen->subject, QString::number(seen->count));
    }
}

std::string_view Checker::codeOf(std::string_view line)
{
    m_code.assign(line);
    bool quoted = false;
    for (size_t i = 0; i < m_code.size(); ++i) {
        if (m_inComment) {
            if (m_code[i] == '*' && i + 1 < m_code.size() && m_code[i + 1] == '/') {
                m_code[i] = m_code[i + 1] = ' ';
                ++i;
                m_inComment = false;
            } else {
                m_code[i] = ' ';
            }
            continue;
        }
        // A slash inside a string ("http://…") begins no comment.
        if (m_code[i] == '"')
            quoted = !quoted;
        if (quoted || m_code[i] != '/' || i + 1 >= m_code.size())
            continue;
        if (m_code[i + 1] == '/') {
            std::fill(m_code.begin() + qsizetype(i), m_code.end(), ' ');
            break;
        }
        if (m_code[i + 1] == '*') {
            m_commentStart = here("/*", m_lineStart + i);
            m_inComment = true;
            m_code[i] = m_code[i + 1] = ' ';
            ++i;
        }
    }
    return m_code;
}

void Checker::readCode(std::string_view code, size_t start)
{
    size_t first = 0;
    while (first < code.size() && isBlank(code[first]))
        ++first;
    size_t last = code.size();
    while (last > first && isBlank(code[last - 1]))
        --last;
    if (first == last)
        return;
    size_t wordEnd = first;
    while (wordEnd < last && isWordByte(code[wordEnd]))
        ++wordEnd;
    // The words are kept beyond this line: they are taken from the text itself, where they stand
    // at the same offsets as in the code.
    const std::string_view line = m_text.substr(start, code.size());
    const std::string_view word = line.substr(first, wordEnd - first);
    const bool atLineStart = first == 0;
    // What follows the word, if a blank parts them.
    size_t argument = wordEnd;
    while (argument < last && isBlank(code[argument]))
        ++argument;
    const bool hasArgument = argument > wordEnd && argument < last;

    // The locate finds a header whatever the case of its letters, "ITEM 501" too.
    if (atLineStart && hasArgument && QByteArrayView(word.data(), qsizetype(word.size()))
                                              .compare("item", Qt::CaseInsensitive) == 0) {
        size_t idEnd = argument;
        while (idEnd < last && !isBlank(code[idEnd]))
            ++idEnd;
        if (idEnd == last) {
            const QString header = textOf(code.substr(0, idEnd));
            startBlock(header, true);
            const QString key = header.toCaseFolded();
            if (const auto first = m_firstLineOf.constFind(key); first != m_firstLineOf.cend())
                add(Kind::DuplicateItem, start, header, {}, *first);
            else
                m_firstLineOf.insert(key, m_line);
            if (!m_knownItems.contains(key))
                add(Kind::UnknownItem, start, header);
            return;
        }
    }
    if (word == "event") {
        startSection(line.substr(0, last), argument, start);
        return;
    }
    if (word == "return") {
        // A return inside an if or a while returns early; the section goes on after it.
        if (!m_section)
            outside(start, first);
        else if (m_section->open.isEmpty())
            endSection(true);
        return;
    }
    if (!m_section || (atLineStart && hasArgument && code[argument] == '"')) {
        // A word at the start of a line with an argument begins a block of its own kind. In an
        // event, only one whose argument is a string does: there a command that happens to
        // stand at the start of its line is likelier than a block header.
        if (atLineStart && hasArgument && !word.empty() && !languageWords().contains(word) &&
            !m_commands.contains(word)) {
            startBlock(textOf(code.substr(0, last)), false);
            return;
        }
    }
    if (!m_section) {
        outside(start, first);
        return;
    }
    if (word.empty() || m_commands.contains(word))
        return;
    if (languageWords().contains(word)) {
        control(word, first, start);
        return;
    }
    WordUse& use = m_unknownWords[word];
    if (use.count < 2)
        use.first[use.count] = here(word, start + first);
    ++use.count;
}

void Checker::outside(size_t start, size_t at)
{
    if (!m_inBlock || m_itemBlock)
        add(Kind::OutsideBlock, start + at);
}

void Checker::startBlock(QString name, bool item)
{
    if (m_section)
        endSection(false);
    m_inBlock = true;
    m_itemBlock = item;
    m_block = std::move(name);
}

void Checker::startSection(std::string_view code, size_t nameAt, size_t start)
{
    if (m_section)
        endSection(false);
    size_t nameEnd = nameAt;
    while (nameEnd < code.size() && isWordByte(code[nameEnd]))
        ++nameEnd;
    const std::string_view name = code.substr(nameAt, nameEnd - nameAt);
    size_t eventAt = 0;
    while (isBlank(code[eventAt]))
        ++eventAt;
    const Opened header = here(name, start + eventAt);
    m_section = Section{name, m_inBlock ? m_block : QString(), header.line, header.column,
                        header.offset, {}};
    if (!m_events.contains(QByteArray(name.data(), qsizetype(name.size()))))
        add(Kind::UnknownEvent, start + nameAt, textOf(name), m_eventList);
}

void Checker::endSection(bool returned)
{
    const Section section = std::move(*m_section);
    m_section.reset();
    if (!returned)
        m_findings.append({Kind::MissingReturn, section.line, section.column, section.offset,
                           textOf(section.event), section.block});
    for (const Opened& open : section.open)
        m_findings.append({Kind::UnbalancedIf, open.line, open.column, open.offset,
                           textOf(open.word), open.word == "if" ? u"endif"_s : u"endwhile"_s});
}

void Checker::control(std::string_view word, size_t at, size_t start)
{
    QList<Opened>& open = m_section->open;
    const auto unmatched = [&](const QString& opener) {
        add(Kind::UnbalancedIf, start + at, textOf(word), opener);
    };
    if (word == "if" || word == "while") {
        open.append(here(word, start + at));
    } else if (word == "elseif" || word == "else") {
        if (open.isEmpty() || open.last().word != "if")
            unmatched(u"if"_s);
    } else if (word == "endif" || word == "endwhile") {
        const std::string_view opener = word == "endif" ? "if" : "while";
        if (!open.isEmpty() && open.last().word == opener)
            open.removeLast();
        else
            unmatched(textOf(opener));
    }
}

void Checker::addMisspellings()
{
    for (const auto& [word, use] : m_unknownWords) {
        if (use.count > 2)
            continue;
        const QByteArrayView bytes(word.data(), qsizetype(word.size()));
        const auto meant = std::find_if(m_commandBytes.cbegin(), m_commandBytes.cend(),
                                        [&](const QByteArray& c) { return oneEditApart(bytes, c); });
        if (meant == m_commandBytes.cend())
            continue;
        for (int i = 0; i < use.count; ++i) {
            const Opened& at = use.first[i];
            m_findings.append({Kind::LikelyMisspelling, at.line, at.column, at.offset,
                               textOf(word), QString::fromUtf8(*meant)});
        }
    }
}

} // namespace

bool oneEditApart(QByteArrayView a, QByteArrayView b)
{
    if (a.size() > b.size())
        std::swap(a, b);
    if (b.size() - a.size() > 1)
        return false;
    qsizetype i = 0;
    while (i < a.size() && a[i] == b[i])
        ++i;
    if (a.size() == b.size()) {
        if (i == a.size())
            return false;
        // One letter changed, or it and the next swapped.
        if (a.sliced(i + 1) == b.sliced(i + 1))
            return true;
        return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
               a.sliced(i + 2) == b.sliced(i + 2);
    }
    // One letter added to the shorter.
    return a.sliced(i) == b.sliced(i + 1);
}

QList<Finding> checkDatabase(QByteArrayView utf8, const Vocabulary& vocabulary,
                             const QStringList& itemHeaders)
{
    return Checker(utf8, vocabulary, itemHeaders).run();
}

} // namespace check
