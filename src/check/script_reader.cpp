/*
 * Turns one line of script, plus the state left by the line before it, into a kind, a fold level,
 * the next state and, on request, a style for each byte. Comments are blanked first without moving
 * any byte, so later steps can test words by position and write styles at the same offsets. Styles
 * are laid in passes, later over earlier: plain text, comments, words, headers, then kept bytes.
 * Callers must read lines in order and hand each state on, as stateBefore() does from the start of
 * a text. Completion gathers its words from the same blanked code.
 */
#include "check/script_reader.h"

#include "check/script_text.h"
#include "data/cp932.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

using namespace Qt::StringLiterals;

namespace check {

namespace {

// Copies the bytes, since the words go into a set that outlives the line buffer they are viewed
// in.
QByteArray bytesOf(std::string_view word)
{
    return QByteArray(word.data(), qsizetype(word.size()));
}

bool isControlWord(std::string_view word)
{
    static constexpr std::string_view kWords[] = {"if",    "elseif",   "else", "endif",
                                                  "while", "endwhile", "var"};
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
}

// The words of the language itself, which never begin a block.
bool isLanguageWord(std::string_view word)
{
    return word == "item" || word == "event" || word == "return" || isControlWord(word);
}

bool isItemWord(std::string_view word)
{
    return word.size() == 4 &&
           QByteArrayView(word.data(), 4).compare("item", Qt::CaseInsensitive) == 0;
}

bool isVariable(std::string_view word)
{
    return word.size() > 4 && word.substr(0, 4) == "VAR_";
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A code point of UTF-8 at `at` below U+10000, with its length, or 0 for anything else.
char32_t pointAt(std::string_view s, size_t at, int& bytes)
{
    // The leads C0 and C1 could only spell an ASCII character in two bytes, so they fall through
    // to 0. For three bytes, E3 81 82 gives 3 << 12 | 1 << 6 | 2, which is U+3042.
    const uchar lead = uchar(s[at]);
    bytes = 1;
    if (lead >= 0xC2 && lead < 0xE0 && at + 1 < s.size() && (uchar(s[at + 1]) & 0xC0) == 0x80) {
        bytes = 2;
        return char32_t(lead & 0x1F) << 6 | (uchar(s[at + 1]) & 0x3F);
    }
    if ((lead & 0xF0) == 0xE0 && at + 2 < s.size() && (uchar(s[at + 1]) & 0xC0) == 0x80 &&
        (uchar(s[at + 2]) & 0xC0) == 0x80) {
        bytes = 3;
        const char32_t point = char32_t(lead & 0x0F) << 12 |
                               char32_t(uchar(s[at + 1]) & 0x3F) << 6 | (uchar(s[at + 2]) & 0x3F);
        return point >= 0x800 ? point : 0;
    }
    // `bytes` is 1 here, so a four-byte character is passed one byte at a time, each giving 0.
    return 0;
}

// The line's code: the line itself, or a copy with its comments blanked out (their bytes
// styled as comments) when it has any.
std::string_view codeOf(std::string_view line, LineState& state, std::string& copy,
                        ScriptStyle* styles)
{
    // Outside a comment, a line without a slash can begin none, so it is returned uncopied and the
    // state stands.
    if (!state.inComment && line.find('/') == std::string_view::npos)
        return line;
    copy.assign(line);
    bool inComment = state.inComment;
    forEachComment(line, inComment, [&](size_t from, size_t to) {
        // Spaces of equal length keep the offsets valid for the line itself. They also count as
        // indentation: after a comment of seven bytes, `item 501` starts at 7 and is no header.
        std::fill(copy.begin() + std::ptrdiff_t(from), copy.begin() + std::ptrdiff_t(to), ' ');
        if (styles)
            std::fill(styles + from, styles + to, ScriptStyle::Comment);
    });
    state.inComment = inComment;
    return copy;
}

// The words of the code, one style each, from `first` to `last`.
void styleWords(std::string_view code, size_t first, size_t last, ScriptStyle* styles,
                const auto& isKeyword)
{
    for (size_t i = first; i < last;) {
        const char c = code[i];
        if (c == '"') {
            size_t end = code.find('"', i + 1);
            end = end == std::string_view::npos || end >= last ? last : end + 1;
            std::fill(styles + i, styles + end, ScriptStyle::String);
            i = end;
            continue;
        }
        if (!isWordByte(c)) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < last && isWordByte(code[end]))
            ++end;
        const std::string_view word = code.substr(i, end - i);
        ScriptStyle style = ScriptStyle::Text;
        if (std::all_of(word.begin(), word.end(), isDigit)) {
            style = ScriptStyle::Number;
            // "10.5" is one number: the word ends at the point, and a digit must follow it, so the
            // point of "10." stays plain text.
            if (end + 1 < last && code[end] == '.' && isDigit(code[end + 1]))
                for (end += 1; end < last && isDigit(code[end]);)
                    ++end;
            // A minus that stands before the digits, not after a word.
            if (i > 0 && code[i - 1] == '-' && (i == 1 || !isWordByte(code[i - 2])))
                styles[i - 1] = ScriptStyle::Number;
        } else if (isVariable(word)) {
            style = ScriptStyle::Variable;
        } else if (isKeyword(word)) {
            style = ScriptStyle::Keyword;
        } else if (i == first && isControlWord(word)) {
            style = ScriptStyle::Control;
        } else if (i == first && word == "return") {
            style = ScriptStyle::Return;
        }
        std::fill(styles + i, styles + end, style);
        i = end;
    }
}

} // namespace

// The two sets view the bytes held by the lists, so the lists are filled first and must not change
// afterwards. The bitset takes 8 KiB, lives on the heap and starts all clear.
ScriptReader::ScriptReader(const Vocabulary& vocabulary, const QStringList& keywords)
    : m_eventList(vocabulary.events), m_isByteCharacter(std::make_unique<std::bitset<0x10000>>())
{
    for (const QString& event : vocabulary.events)
        m_eventBytes.append(event.toUtf8());
    for (const QString& command : vocabulary.commands)
        m_commandBytes.append(command.toUtf8());
    for (const QString& keyword : keywords)
        for (const QString& word : keyword.split(u' ', Qt::SkipEmptyParts))
            m_keywordBytes.append(word.toUtf8());
    for (const QByteArray& command : m_commandBytes)
        m_commands.insert(viewOf(command));
    for (const QByteArray& keyword : m_keywordBytes)
        m_keywords.insert(viewOf(keyword));
    for (const data::ByteCharacter& b : data::byteCharacters())
        m_isByteCharacter->set(b.character);
}

// Kept apart from isKeyword() because a command cannot begin a block, while another word of the
// catalogue can.
bool ScriptReader::isCommand(std::string_view word) const
{
    return m_commands.contains(word);
}

bool ScriptReader::isKeyword(std::string_view word) const
{
    return m_commands.contains(word) || m_keywords.contains(word);
}

LineReading ScriptReader::readLine(QByteArrayView bytes, LineState before,
                                   ScriptStyle* styles) const
{
    const std::string_view line = viewOf(bytes);
    LineReading reading{before, LineKind::Other, {}};
    LineState& after = reading.after;
    if (styles)
        std::fill(styles, styles + line.size(), ScriptStyle::Text);
    std::string copy;
    const std::string_view code = codeOf(line, after, copy, styles);

    size_t first = 0;
    while (first < code.size() && isBlank(code[first]))
        ++first;
    size_t last = code.size();
    while (last > first && isBlank(code[last - 1]))
        --last;
    // Taken from the state before the line: 0 outside, 1 in a block, 2 in its event section. An
    // empty line, or one holding nothing but comments, keeps this level.
    const int depth = int(before.inBlock) + int(before.inSection);
    reading.fold = {depth, false};
    if (first < last) {
        if (styles)
            styleWords(code, first, last, styles,
                       [this](std::string_view word) { return isKeyword(word); });
        size_t wordEnd = first;
        while (wordEnd < last && isWordByte(code[wordEnd]))
            ++wordEnd;
        const std::string_view word = code.substr(first, wordEnd - first);
        const bool atLineStart = first == 0;
        size_t argument = wordEnd;
        while (argument < last && isBlank(code[argument]))
            ++argument;
        const bool hasArgument = argument > wordEnd && argument < last;
        const auto style = [&](size_t from, size_t to, ScriptStyle s) {
            if (styles)
                std::fill(styles + from, styles + to, s);
        };
        // A new block also ends an event section still open, so a missing return does not carry
        // its section or its open ifs into the next block.
        const auto startBlock = [&](LineKind kind) {
            reading.kind = kind;
            after.inBlock = true;
            after.inSection = false;
            after.open = 0;
            reading.fold = {0, true};
        };

        // An item header has exactly one argument. In `item 501` the id runs from 5 to 8, the end
        // of the code; in `item 501 x` it stops at 8, short of `last`, which is 10.
        size_t idEnd = argument;
        while (idEnd < last && !isBlank(code[idEnd]))
            ++idEnd;
        if (atLineStart && hasArgument && isItemWord(word) && idEnd == last) {
            startBlock(LineKind::ItemHeader);
            style(0, last, ScriptStyle::ItemHeader);
        } else if (word == "event") {
            // The style covers the name and a colon directly after it, so in `event OnAttack:`
            // nameEnd goes from 6 to 15. The line opens a section even without a name or a colon.
            size_t nameEnd = argument;
            while (nameEnd < last && isWordByte(code[nameEnd]))
                ++nameEnd;
            if (nameEnd < last && code[nameEnd] == ':')
                ++nameEnd;
            style(first, nameEnd, ScriptStyle::Event);
            reading.kind = LineKind::Event;
            // Uses `inBlock` alone, not `depth`: after a section that lacks its return, `depth`
            // would be 2 and put this event inside the former one.
            reading.fold = {int(before.inBlock), true};
            after.inSection = true;
            after.open = 0;
        } else if (word == "return") {
            if (before.inSection && before.open == 0) {
                reading.kind = LineKind::Return;
                after.inSection = false;
            }
        } else if ((!before.inSection || (atLineStart && hasArgument && code[argument] == '"')) &&
                   atLineStart && hasArgument && !word.empty() && !isLanguageWord(word) &&
                   !isCommand(word)) {
            // As the check has it: in an event, only a header whose argument is a string begins
            // a block, since a command at the start of its line is likelier there.
            startBlock(LineKind::BlockHeader);
            style(0, wordEnd, ScriptStyle::BlockHeader);
        } else if (before.inSection) {
            // The cap keeps the packed state within 15 bits: 4095 << 3 | 7 is 32767. Ifs and
            // whiles share one count. A stray endif at 0 is ignored, since wrapping to 65535 would
            // keep later returns from ending the section.
            if (word == "if" || word == "while")
                after.open = quint16(std::min(int(after.open) + 1, 0x0FFF));
            else if ((word == "endif" || word == "endwhile") && after.open > 0)
                --after.open;
        }
    }

    // Runs last, and over `line` rather than `code`, because comments are already blanked in
    // `code` and the kept bytes inside them need their style too.
    if (styles) {
        for (size_t i = 0; i < line.size();) {
            if (uchar(line[i]) < 0x80) {
                ++i;
                continue;
            }
            int length = 1;
            const char32_t point = pointAt(line, i, length);
            if (point != 0 && m_isByteCharacter->test(point))
                std::fill(styles + i, styles + i + length, ScriptStyle::KeptByte);
            i += size_t(length);
        }
    }
    return reading;
}

LineState ScriptReader::stateBefore(QByteArrayView text, qsizetype offset) const
{
    LineState state;
    const QByteArrayView before = text.first(std::clamp<qsizetype>(offset, 0, text.size()));
    for (qsizetype start = 0; start < before.size();) {
        qsizetype end = start;
        while (end < before.size() && before[end] != '\n' && before[end] != '\r')
            ++end;
        state = readLine(before.sliced(start, end - start), state).after;
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    }
    return state;
}

QByteArray ScriptReader::styleLine(QByteArrayView line, LineState before, LineState* after) const
{
    // The bytes may start uninitialised because readLine() first fills each of them with Text. The
    // cast relies on ScriptStyle being one byte wide.
    QByteArray styles(line.size(), Qt::Uninitialized);
    const LineReading reading =
        readLine(line, before, reinterpret_cast<ScriptStyle*>(styles.data()));
    if (after)
        *after = reading.after;
    return styles;
}

QByteArrayView ScriptReader::itemHeaderOf(QByteArrayView bytes, LineState before)
{
    const std::string_view line = viewOf(bytes);
    std::string copy;
    const std::string_view code = codeOf(line, before, copy, nullptr);
    if (code.size() < 4 || !isItemWord(code.substr(0, 4)))
        return {};
    size_t argument = 4;
    while (argument < code.size() && isBlank(code[argument]))
        ++argument;
    size_t idEnd = argument;
    while (idEnd < code.size() && !isBlank(code[idEnd]))
        ++idEnd;
    size_t last = idEnd;
    while (last < code.size() && isBlank(code[last]))
        ++last;
    // Turns away `items 5` and `item501`, which have no blank after the fourth byte, a missing id,
    // and a second word after the id. For `item 501` with two blanks behind it, idEnd is 8 and
    // `last` reaches the size, 10.
    if (argument == 4 || idEnd == argument || last != code.size())
        return {};
    // Cut from `bytes`, not from `code`, which may view the local copy that ends with this call.
    return bytes.first(qsizetype(idEnd));
}

QSet<QByteArray> ScriptReader::usedWords(QByteArrayView text)
{
    QSet<QByteArray> words;
    const std::string_view all = viewOf(text);
    LineState state;
    std::string copy;
    for (size_t start = 0; start < all.size();) {
        size_t end = start;
        while (end < all.size() && all[end] != '\n' && all[end] != '\r')
            ++end;
        const std::string_view code = codeOf(all.substr(start, end - start), state, copy, nullptr);
        size_t first = 0;
        while (first < code.size() && isBlank(code[first]))
            ++first;
        size_t wordEnd = first;
        while (wordEnd < code.size() && isWordByte(code[wordEnd]))
            ++wordEnd;
        if (wordEnd > first && !isDigit(code[first]))
            words.insert(bytesOf(code.substr(first, wordEnd - first)));
        for (size_t at = code.find("VAR_", wordEnd); at != std::string_view::npos;
             at = code.find("VAR_", at + 4)) {
            // `MYVAR_X` holds "VAR_" at 2, inside a longer word, and gives no name.
            if (at > 0 && isWordByte(code[at - 1]))
                continue;
            size_t nameEnd = at;
            while (nameEnd < code.size() && isWordByte(code[nameEnd]))
                ++nameEnd;
            if (nameEnd > at + 4)
                words.insert(bytesOf(code.substr(at, nameEnd - at)));
        }
        start = end < all.size() && all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n'
                    ? end + 2
                    : end + 1;
    }
    return words;
}

QStringList ScriptReader::completions(QStringView prefix, const QSet<QByteArray>& used) const
{
    QSet<QString> words;
    const auto offer = [&](const QByteArray& word) {
        const QString text = QString::fromUtf8(word);
        // The length test drops the prefix itself in whatever case it was typed: `ITEM` is not
        // offered for `item`.
        if (text.size() > prefix.size() && text.startsWith(prefix, Qt::CaseInsensitive))
            words.insert(text);
    };
    for (const QList<QByteArray>* list : {&m_eventBytes, &m_commandBytes, &m_keywordBytes})
        for (const QByteArray& word : *list)
            offer(word);
    for (const QByteArray& word : used)
        offer(word);
    QStringList list(words.cbegin(), words.cend());
    // The set has no fixed order, so words that differ only in case are ordered by their code
    // units, `IF` before `if`. Without that, their order could change from one call to the next.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    return list;
}

} // namespace check
