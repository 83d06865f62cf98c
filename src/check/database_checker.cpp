#include "check/database_checker.h"

#include "check/script_text.h"
#include "data/cp932.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace check {

namespace {

QString textOf(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The words of the language itself: never a command the catalogue lacks, never a misspelling.
constexpr std::string_view kLanguageWords[] = {
    "item", "event", "return", "if", "elseif", "else", "endif", "while", "endwhile", "var",
};

// A hash of a few bytes, eight at a time, for the check's own tables: a database asks one for
// nearly every line.
quint64 hashOf(std::string_view bytes)
{
    constexpr quint64 kMix = 0x9E3779B97F4A7C15ULL;
    quint64 hash = kMix ^ bytes.size();
    size_t i = 0;
    for (quint64 word; i + 8 <= bytes.size(); i += 8) {
        std::memcpy(&word, bytes.data() + i, 8);
        hash = (hash ^ word) * kMix;
        hash ^= hash >> 29;
    }
    // The last few bytes, as two words of four that may overlap, or one by one.
    quint64 rest = 0;
    if (const size_t left = bytes.size() - i; left >= 4) {
        quint32 first = 0;
        quint32 last = 0;
        std::memcpy(&first, bytes.data() + i, 4);
        std::memcpy(&last, bytes.data() + bytes.size() - 4, 4);
        rest = quint64(first) << 32 | last;
    } else {
        for (size_t shift = 0; i < bytes.size(); ++i, shift += 8)
            rest |= quint64(uchar(bytes[i])) << shift;
    }
    hash = (hash ^ rest) * kMix;
    return hash ^ hash >> 32;
}

struct ViewHash {
    size_t operator()(std::string_view bytes) const { return size_t(hashOf(bytes)); }
};

// What the check knows a word to be; one word may be several.
enum WordFlag : quint8 {
    kLanguageWord = 1,
    kCommand = 2,
    kEventName = 4,
    // The two language words that every section has, told apart without a second look.
    kEventWord = 8,
    kReturnWord = 16,
};

// The words the check looks up on nearly every line, in one table that asks the hash once.
class WordTable {
public:
    void add(std::string_view word, quint8 flag)
    {
        if (2 * (m_used + 1) > m_slots.size())
            grow();
        Slot& slot = m_slots[find(word)];
        if (slot.flags == 0) {
            slot.word = word;
            ++m_used;
        }
        slot.flags |= flag;
    }
    quint8 flagsOf(std::string_view word) const
    {
        return m_slots.empty() ? 0 : m_slots[find(word)].flags;
    }

private:
    struct Slot {
        std::string_view word;
        quint8 flags = 0;
    };
    // The word's slot, or the free one where it would go.
    size_t find(std::string_view word) const
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(hashOf(word)) & mask;; i = (i + 1) & mask)
            if (m_slots[i].flags == 0 || m_slots[i].word == word)
                return i;
    }
    void grow()
    {
        std::vector<Slot> old =
            std::exchange(m_slots, std::vector<Slot>(qMax<size_t>(16, 2 * m_slots.size())));
        for (const Slot& slot : old)
            if (slot.flags != 0)
                m_slots[find(slot.word)] = slot;
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
};

// An item header with its letters folded as the locate compares them: "ITEM 501" and
// "item 501" alike. Into `key`, whose room serves header after header.
// Returns whether the header is ASCII.
bool fold(std::string_view header, std::string& key)
{
    key.resize(header.size());
    char* const out = key.data();
    uchar seen = 0;
    for (size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        seen |= uchar(c);
        out[i] = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    }
    if (seen < 0x80)
        return true;
    key = textOf(header).toCaseFolded().toStdString();
    return false;
}

// An item header as a finding names it: most are ASCII, which needs no decoding.
QString headerText(std::string_view header, bool ascii)
{
    return ascii ? QString::fromLatin1(header.data(), qsizetype(header.size())) : textOf(header);
}

// "item" whatever the case of its letters.
bool isItemWord(std::string_view word)
{
    return word.size() == 4 && (word[0] | 0x20) == 'i' && (word[1] | 0x20) == 't' &&
           (word[2] | 0x20) == 'e' && (word[3] | 0x20) == 'm';
}

std::string folded(std::string_view header)
{
    std::string key;
    fold(header, key);
    return key;
}

// One code point of UTF-8 at `at`, and how many bytes it takes; a byte that starts none is
// taken alone, as U+FFFD.
struct CodePoint {
    char32_t point;
    int bytes;
};

// "ED", as the user sees a byte in the original area.
QString hexByte(uchar b)
{
    return QString::number(b, 16).toUpper().rightJustified(2, u'0');
}

// Whether `line` may hold a byte character in UTF-8: U+0080 (C2 80), a kept byte (U+F740 to
// U+F7FC: EF 9D 80 to EF 9F BC) or U+F8F0 to U+F8F3 (EF A3 B0 to B3). In a text decoded from
// code page 932 they are the only characters the check notes, and the rest of its Japanese
// needs no second look.
bool mayHoldByteCharacter(std::string_view line)
{
    const auto* const bytes = reinterpret_cast<const uchar*>(line.data());
    const size_t size = line.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i ef = _mm_set1_epi8(char(0xEF));
    const __m128i c2 = _mm_set1_epi8(char(0xC2));
    for (; i + 17 <= size; i += 16) {
        const __m128i lead = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1));
        // 9C to 9F (one row more than the kept bytes take), and A3: the second bytes after EF.
        const __m128i kept =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(next, _mm_set1_epi8(char(0xFC))),
                                        _mm_set1_epi8(char(0x9C))),
                         _mm_cmpeq_epi8(next, _mm_set1_epi8(char(0xA3))));
        const __m128i hits =
            _mm_or_si128(_mm_and_si128(_mm_cmpeq_epi8(lead, ef), kept),
                         _mm_and_si128(_mm_cmpeq_epi8(lead, c2),
                                       _mm_cmpeq_epi8(next, _mm_set1_epi8(char(0x80)))));
        if (_mm_movemask_epi8(hits) != 0)
            return true;
    }
#endif
    for (; i + 1 < size; ++i) {
        const uchar next = bytes[i + 1];
        if ((bytes[i] == 0xEF && ((next & 0xFC) == 0x9C || next == 0xA3)) ||
            (bytes[i] == 0xC2 && next == 0x80))
            return true;
    }
    return false;
}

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

// The order of the list: by place, and at one place by kind.
bool before(const Finding& a, const Finding& b)
{
    return std::tie(a.line, a.column, a.kind) < std::tie(b.line, b.column, b.kind);
}

struct Opened {
    std::string_view word;
    int line = 0;
    int column = 0;
};

struct Section {
    std::string_view event;
    std::string_view block;
    int line = 0;
    int column = 0;
    // The ifs and whiles not yet closed, innermost last.
    QList<Opened> open;
};

// A word in a section that the catalogue does not know, and where it stood the first two
// times: a word used more often is a command, never a slip of the keyboard.
struct WordUse {
    int count = 0;
    Opened first[2];
};

} // namespace

class DatabaseCheck::Checker {
public:
    Checker(const Vocabulary& vocabulary, Origin origin) : m_decoded(origin == Origin::DecodedCp932)
    {
        for (const QString& event : vocabulary.events)
            m_eventBytes.append(event.toUtf8());
        for (const QByteArray& event : m_eventBytes)
            m_words.add(viewOf(event), kEventName);
        for (const QString& command : vocabulary.commands)
            m_commandBytes.append(command.toUtf8());
        for (const QByteArray& command : m_commandBytes)
            m_words.add(viewOf(command), kCommand);
        for (const std::string_view word : kLanguageWords)
            m_words.add(word, kLanguageWord);
        m_words.add("event", kEventWord);
        m_words.add("return", kReturnWord);
        for (const data::ByteCharacter& b : data::byteCharacters()) {
            m_isByteCharacter.set(b.character);
            m_byteOf.insert(b.character, b.byte);
        }
        m_isNoted = m_isByteCharacter;
        for (char32_t point = 0x80; point < 0x10000; ++point)
            if (!data::canEncodeCp932(point))
                m_isNoted.set(point);
        m_eventList = vocabulary.events.join(u'・');
    }

    void read(QByteArrayView text, bool end);
    void knowItems(KnownItems items);
    QList<Finding> finish();

    // Room for a header and a finding every few lines, taken from the system only as it is
    // written: growing by copies would hold the old and the new array at once.
    void reserve(size_t textSize)
    {
        m_headers.reserve(textSize / 64);
        m_findings.reserve(qsizetype(textSize / 64));
    }

private:
    // The headers read before the item files were known: those that no item file holds get
    // their findings.
    void settleHeaders();
    // Puts `later`, in the order of the list, among the findings.
    void mergeFindings(QList<Finding>& later);
    void readLine(size_t start, size_t end, bool high, bool slash);
    // Where the line from `start` ends, and whether it holds a byte past ASCII and a slash.
    size_t lineEnd(size_t start, bool& high, bool& slash) const;
    void checkCharacters(std::string_view line, size_t start);
    // The line with its comments blanked out, byte for byte, so that offsets stay.
    std::string_view codeOf(std::string_view line);
    void readCode(std::string_view code, size_t start);

    void startBlock(std::string_view name, bool item);
    void startSection(std::string_view code, size_t nameAt, size_t start);
    void endSection(bool returned);
    void control(std::string_view word, size_t at, size_t start);
    void outside(size_t start, size_t at);
    void addMisspellings();
    // An item header at the start of the line `start`: a second block, an unknown item.
    void noteHeader(std::string_view header, size_t start);
    bool isKnownItem(std::string_view key) const { return m_knownItems.containsFolded(key); }
    // The header of the item block at `offset`.
    std::string_view headerAt(qsizetype offset) const;

    // A finding on the line being read; a subject alone is kept as it comes.
    void add(Kind kind, size_t offset, QString subject = {}, int subjectLength = -1);
    void add(Kind kind, size_t offset, QStringView subject, QStringView other)
    {
        add(kind, offset, Finding::joinTexts(subject, other), int(subject.size()));
    }
    Opened here(std::string_view word, size_t offset) const;
    int columnOf(size_t offset) const
    {
        return 1 + unitsBefore(m_text.substr(m_lineStart), offset - m_lineStart);
    }

    std::string_view m_text;
    const bool m_decoded;
    // Looked up by the text's own bytes: a database has an event every few lines.
    QList<QByteArray> m_eventBytes;
    QList<QByteArray> m_commandBytes;
    WordTable m_words;
    // Asked of every character that is not ASCII: one bit each. Noted: a byte character, or
    // one that code page 932 cannot save; the Japanese of a comment is neither.
    std::bitset<0x10000> m_isByteCharacter;
    std::bitset<0x10000> m_isNoted;
    QHash<char16_t, uchar> m_byteOf;
    QString m_eventList;

    // In the order of the text, as they are found line by line; and those known only after
    // lines that come later (a section's end, a word's count, a header seen again).
    QList<Finding> m_findings;
    QList<Finding> m_late;
    int m_line = 0;
    size_t m_lineStart = 0;
    // Where the first line not yet read begins.
    size_t m_next = 0;
    bool m_reserved = false;
    // The headers read while the item files were still unknown: where each stands.
    struct Waiting {
        qsizetype offset;
        int line;
        int length;
    };
    std::vector<Waiting> m_waiting;
    // The folded headers of the item files.
    KnownItems m_knownItems;
    bool m_itemsKnown = false;
    // The header being read, folded.
    std::string m_key;

    bool m_inComment = false;
    Opened m_commentStart;
    std::string m_code;

    // The block the line belongs to; an item block or a block of another kind (`Buff "…"`),
    // whose lines outside its events are its own business.
    bool m_inBlock = false;
    bool m_itemBlock = false;
    std::string_view m_block;
    std::optional<Section> m_section;
    // Big databases hold tens of thousands of blocks: sixteen bytes for each header not seen
    // before, where it stands and the hash of its key, found again by an open table of their
    // places (four bytes each, at most half of them used) as each header is read.
    struct HeaderUse {
        qsizetype offset;
        quint32 line;
        quint32 hash;
    };
    std::vector<HeaderUse> m_headers;
    std::vector<quint32> m_headerSlots;
    // One text for each unknown event name, shared by its findings: the name and the events
    // the table knows.
    struct EventText {
        QString joined;
        int length = 0;
    };
    std::unordered_map<std::string_view, EventText, ViewHash> m_eventNames;
    std::unordered_map<std::string_view, WordUse, ViewHash> m_unknownWords;
};

Opened DatabaseCheck::Checker::here(std::string_view word, size_t offset) const
{
    return {word, m_line, columnOf(offset)};
}

void DatabaseCheck::Checker::add(Kind kind, size_t offset, QString subject, int subjectLength)
{
    const int length = subjectLength < 0 ? int(subject.size()) : subjectLength;
    m_findings.append(Finding(kind, m_line, columnOf(offset), std::move(subject), length));
}

void DatabaseCheck::Checker::read(QByteArrayView text, bool end)
{
    m_text = viewOf(text);
    if (!m_reserved) {
        m_reserved = true;
        reserve(m_text.size());
    }
    size_t start = m_next;
    while (start < m_text.size()) {
        bool high = false;
        bool slash = false;
        size_t lineEnd = this->lineEnd(start, high, slash);
        // A line whose end is not read yet, or a CR that the next piece may follow with its LF,
        // waits for the rest of the text.
        if (!end &&
            (lineEnd == m_text.size() || (m_text[lineEnd] == '\r' && lineEnd + 1 == m_text.size())))
            break;
        ++m_line;
        m_lineStart = start;
        const qsizetype lineFirst = m_findings.size();
        readLine(start, lineEnd, high, slash);
        // The line's few findings in the order of their columns.
        for (qsizetype i = lineFirst + 1; i < m_findings.size(); ++i)
            for (qsizetype j = i; j > lineFirst && before(m_findings[j], m_findings[j - 1]); --j)
                std::swap(m_findings[j], m_findings[j - 1]);
        if (lineEnd < m_text.size() && m_text[lineEnd] == '\r' && lineEnd + 1 < m_text.size() &&
            m_text[lineEnd + 1] == '\n')
            ++lineEnd;
        start = lineEnd + 1;
    }
    m_next = start;
}

KnownItems::KnownItems(const QStringList& itemHeaders)
{
    std::vector<std::string> headers;
    headers.reserve(size_t(itemHeaders.size()));
    for (const QString& header : itemHeaders)
        headers.push_back(header.toStdString());
    *this = KnownItems(std::move(headers));
}

KnownItems::KnownItems(std::vector<std::string> utf8Headers) : m_keys(std::move(utf8Headers))
{
    // Folded in place, each header's room taking the next one's folding.
    std::string key;
    for (std::string& header : m_keys) {
        fold(header, key);
        header.swap(key);
    }
    m_slots.assign(std::bit_ceil(2 * m_keys.size() + 1), 0);
    const size_t mask = m_slots.size() - 1;
    for (size_t index = 0; index < m_keys.size(); ++index) {
        size_t slot = size_t(hashOf(m_keys[index])) & mask;
        while (m_slots[slot] != 0 && m_keys[m_slots[slot] - 1] != m_keys[index])
            slot = (slot + 1) & mask;
        m_slots[slot] = quint32(index + 1);
    }
}

bool KnownItems::containsFolded(std::string_view key) const
{
    if (m_slots.empty())
        return false;
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = size_t(hashOf(key)) & mask; m_slots[slot] != 0; slot = (slot + 1) & mask)
        if (m_keys[m_slots[slot] - 1] == key)
            return true;
    return false;
}

void DatabaseCheck::Checker::knowItems(KnownItems items)
{
    m_knownItems = std::move(items);
    m_itemsKnown = true;
    settleHeaders();
}

void DatabaseCheck::Checker::settleHeaders()
{
    QList<Finding> unknown;
    for (const Waiting& waiting : m_waiting) {
        const std::string_view header =
            m_text.substr(size_t(waiting.offset), size_t(waiting.length));
        const bool ascii = fold(header, m_key);
        if (!isKnownItem(m_key))
            unknown.append(Finding(Kind::UnknownItem, waiting.line, 1, headerText(header, ascii)));
    }
    m_waiting = {};
    mergeFindings(unknown);
}

void DatabaseCheck::Checker::mergeFindings(QList<Finding>& later)
{
    // From the back, in place: the list of a large database is as long as its item blocks.
    if (later.isEmpty())
        return;
    qsizetype from = m_findings.size() - 1;
    m_findings.resize(m_findings.size() + later.size());
    for (qsizetype to = m_findings.size() - 1, next = later.size() - 1; next >= 0; --to) {
        if (from >= 0 && before(later[next], m_findings[from]))
            m_findings[to] = std::move(m_findings[from--]);
        else
            m_findings[to] = std::move(later[next--]);
    }
}

QList<Finding> DatabaseCheck::Checker::finish()
{
    if (!m_itemsKnown)
        knowItems(KnownItems());
    if (m_section)
        endSection(false);
    if (m_inComment)
        m_late.append(Finding(Kind::UnclosedComment, m_commentStart.line, m_commentStart.column,
                              QStringView()));
    addMisspellings();

    // The findings known only later go in among the others.
    std::sort(m_late.begin(), m_late.end(), before);
    mergeFindings(m_late);
    return std::move(m_findings);
}

// Whether any byte of `word` is `c`.
constexpr bool hasByte(quint64 word, uchar c)
{
    constexpr quint64 ones = ~quint64(0) / 255;
    const quint64 v = word ^ (ones * c);
    return ((v - ones) & ~v & (ones * 0x80)) != 0;
}

size_t DatabaseCheck::Checker::lineEnd(size_t start, bool& high, bool& slash) const
{
    // Many bytes at a time up to the block that holds the line end: the check reads every byte
    // of the text.
    const char* const text = m_text.data();
    const size_t size = m_text.size();
    size_t end = start;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i slashes = _mm_set1_epi8('/');
    for (; end + 16 <= size; end += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + end));
        const uint ends = uint(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr))));
        // Of the bytes before the line end.
        const uint mask = ends == 0 ? 0xFFFF : (1u << std::countr_zero(ends)) - 1;
        high |= (uint(_mm_movemask_epi8(bytes)) & mask) != 0;
        slash |= (uint(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, slashes))) & mask) != 0;
        if (ends != 0)
            return end + size_t(std::countr_zero(ends));
    }
#else
    quint64 seen = 0;
    for (quint64 word; end + 8 <= size; end += 8) {
        std::memcpy(&word, text + end, 8);
        if (hasByte(word, '\n') || hasByte(word, '\r'))
            break;
        seen |= word;
        slash |= hasByte(word, '/');
    }
    high |= (seen & (~quint64(0) / 255 * 0x80)) != 0;
#endif
    for (; end < size && text[end] != '\n' && text[end] != '\r'; ++end) {
        high |= uchar(text[end]) >= 0x80;
        slash |= text[end] == '/';
    }
    return end;
}

void DatabaseCheck::Checker::readLine(size_t start, size_t end, bool high, bool slash)
{
    const std::string_view line = m_text.substr(start, end - start);
    if (high && (!m_decoded || mayHoldByteCharacter(line)))
        checkCharacters(line, start);
    if (!m_inComment && slash) {
        // A line that is one // comment holds no code, and opens no comment.
        size_t first = 0;
        while (first < line.size() && isBlank(line[first]))
            ++first;
        if (line.substr(first, 2) == "//")
            return;
    }
    readCode(m_inComment || slash ? codeOf(line) : line, start);
}

void DatabaseCheck::Checker::checkCharacters(std::string_view line, size_t start)
{
    struct Seen {
        size_t at = 0;
        QString subject;
        int count = 0;
    } unreadable, unwritable;
    for (size_t i = 0; i < line.size();) {
        const uchar lead = uchar(line[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Kana and kanji, three bytes each, are the most of a comment, and none is noted.
        if ((lead & 0xF0) == 0xE0 && i + 2 < line.size() && (uchar(line[i + 1]) & 0xC0) == 0x80 &&
            (uchar(line[i + 2]) & 0xC0) == 0x80) {
            const char32_t point = char32_t(lead & 0x0F) << 12 |
                                   char32_t(uchar(line[i + 1]) & 0x3F) << 6 |
                                   char32_t(uchar(line[i + 2]) & 0x3F);
            if (point >= 0x800 && (point < 0xD800 || point >= 0xE000) && !m_isNoted.test(point)) {
                i += 3;
                continue;
            }
        }
        const CodePoint c = codePointAt(line, i);
        if (c.point < 0x10000 && m_isByteCharacter.test(c.point)) {
            // The decoder keeps both bytes of a second code, so they stand side by side.
            const uchar lead = m_byteOf.value(char16_t(c.point));
            const size_t after = i + size_t(c.bytes);
            const CodePoint next = after < line.size() ? codePointAt(line, after) : CodePoint{0, 0};
            const bool pair = next.point < 0x10000 && m_isByteCharacter.test(next.point);
            const uchar trail = pair ? m_byteOf.value(char16_t(next.point)) : 0;
            if (const char16_t read = pair ? data::secondCodeCharacter(lead, trail) : 0) {
                add(Kind::SecondCode, start + i, QString(QChar(read)),
                    hexByte(lead) + u' ' + hexByte(trail));
                i = after + size_t(next.bytes);
                continue;
            }
            if (unreadable.count++ == 0) {
                unreadable.at = i;
                unreadable.subject = u'x' + hexByte(lead);
            }
        } else if (!data::canEncodeCp932(c.point)) {
            if (unwritable.count++ == 0) {
                unwritable.at = i;
                unwritable.subject = QString::fromUcs4(&c.point, 1);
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

std::string_view DatabaseCheck::Checker::codeOf(std::string_view line)
{
    m_code.assign(line);
    const size_t opened = blankComments(m_code, m_inComment);
    if (opened != std::string::npos)
        m_commentStart = here("/*", m_lineStart + opened);
    return m_code;
}

void DatabaseCheck::Checker::readCode(std::string_view code, size_t start)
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
    if (atLineStart && hasArgument && isItemWord(word)) {
        size_t idEnd = argument;
        while (idEnd < last && !isBlank(code[idEnd]))
            ++idEnd;
        if (idEnd == last) {
            const std::string_view header = line.substr(0, idEnd);
            startBlock(header, true);
            noteHeader(header, start);
            return;
        }
    }
    const quint8 flags = m_words.flagsOf(word);
    if ((flags & kEventWord) != 0) {
        startSection(line.substr(0, last), argument, start);
        return;
    }
    if ((flags & kReturnWord) != 0) {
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
        if (atLineStart && hasArgument && !word.empty() &&
            (flags & (kLanguageWord | kCommand)) == 0) {
            startBlock(line.substr(0, last), false);
            return;
        }
    }
    if (!m_section) {
        outside(start, first);
        return;
    }
    if (word.empty() || (flags & kCommand) != 0)
        return;
    if ((flags & kLanguageWord) != 0) {
        control(word, first, start);
        return;
    }
    WordUse& use = m_unknownWords[word];
    if (use.count < 2)
        use.first[use.count] = here(word, start + first);
    ++use.count;
}

void DatabaseCheck::Checker::noteHeader(std::string_view header, size_t start)
{
    const bool ascii = fold(header, m_key);
    const quint32 hash = quint32(hashOf(m_key));
    if (2 * (m_headers.size() + 1) > m_headerSlots.size()) {
        m_headerSlots.assign(qMax<size_t>(1024, 2 * m_headerSlots.size()), 0);
        const size_t mask = m_headerSlots.size() - 1;
        for (size_t index = 0; index < m_headers.size(); ++index) {
            size_t slot = m_headers[index].hash & mask;
            while (m_headerSlots[slot] != 0)
                slot = (slot + 1) & mask;
            m_headerSlots[slot] = quint32(index + 1);
        }
    }
    // A header seen before is a second block of the first one with its key; only the first
    // goes into the table. Keys of one hash are told apart by the text itself.
    const size_t mask = m_headerSlots.size() - 1;
    size_t slot = hash & mask;
    for (; m_headerSlots[slot] != 0; slot = (slot + 1) & mask) {
        const HeaderUse& use = m_headers[m_headerSlots[slot] - 1];
        if (use.hash == hash && folded(headerAt(use.offset)) == m_key) {
            m_findings.append(
                Finding::duplicate(m_line, 1, headerText(header, ascii), int(use.line)));
            break;
        }
    }
    if (m_headerSlots[slot] == 0) {
        m_headers.push_back({qsizetype(start), quint32(m_line), hash});
        m_headerSlots[slot] = quint32(m_headers.size());
    }
    if (!m_itemsKnown)
        m_waiting.push_back({qsizetype(start), m_line, int(header.size())});
    else if (!isKnownItem(m_key))
        add(Kind::UnknownItem, start, headerText(header, ascii));
}

void DatabaseCheck::Checker::outside(size_t start, size_t at)
{
    if (!m_inBlock || m_itemBlock)
        add(Kind::OutsideBlock, start + at);
}

void DatabaseCheck::Checker::startBlock(std::string_view name, bool item)
{
    if (m_section)
        endSection(false);
    m_inBlock = true;
    m_itemBlock = item;
    m_block = name;
}

void DatabaseCheck::Checker::startSection(std::string_view code, size_t nameAt, size_t start)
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
    m_section =
        Section{name, m_inBlock ? m_block : std::string_view(), header.line, header.column, {}};
    if ((m_words.flagsOf(name) & kEventName) == 0) {
        EventText& text = m_eventNames[name];
        if (text.joined.isNull()) {
            const QString subject = textOf(name);
            text = {Finding::joinTexts(subject, m_eventList), int(subject.size())};
        }
        add(Kind::UnknownEvent, start + nameAt, text.joined, text.length);
    }
}

void DatabaseCheck::Checker::endSection(bool returned)
{
    const Section section = std::move(*m_section);
    m_section.reset();
    if (!returned)
        m_late.append(Finding(Kind::MissingReturn, section.line, section.column,
                              textOf(section.event), textOf(section.block)));
    for (const Opened& open : section.open)
        m_late.append(Finding(Kind::UnbalancedIf, open.line, open.column, textOf(open.word),
                              open.word == "if" ? u"endif" : u"endwhile"));
}

void DatabaseCheck::Checker::control(std::string_view word, size_t at, size_t start)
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

void DatabaseCheck::Checker::addMisspellings()
{
    for (const auto& [word, use] : m_unknownWords) {
        if (use.count > 2)
            continue;
        const QByteArrayView bytes(word.data(), qsizetype(word.size()));
        const auto meant =
            std::find_if(m_commandBytes.cbegin(), m_commandBytes.cend(),
                         [&](const QByteArray& c) { return oneEditApart(bytes, c); });
        if (meant == m_commandBytes.cend())
            continue;
        for (int i = 0; i < use.count; ++i) {
            const Opened& at = use.first[i];
            m_late.append(Finding(Kind::LikelyMisspelling, at.line, at.column, textOf(word),
                                  QString::fromUtf8(*meant)));
        }
    }
}

std::string_view DatabaseCheck::Checker::headerAt(qsizetype offset) const
{
    // "item", blanks and the id, as readCode() took them from its line: a header line starts
    // outside any comment.
    size_t lineEnd = size_t(offset);
    while (lineEnd < m_text.size() && m_text[lineEnd] != '\n' && m_text[lineEnd] != '\r')
        ++lineEnd;
    std::string code(m_text.substr(size_t(offset), lineEnd - size_t(offset)));
    bool inComment = false;
    blankComments(code, inComment);
    size_t end = 4;
    while (end < code.size() && isBlank(code[end]))
        ++end;
    while (end < code.size() && !isBlank(code[end]))
        ++end;
    return m_text.substr(size_t(offset), end);
}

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

DatabaseCheck::DatabaseCheck(const Vocabulary& vocabulary, qsizetype sizeHint, Origin origin)
    : m_checker(std::make_unique<Checker>(vocabulary, origin))
{
    if (sizeHint > 0)
        m_checker->reserve(size_t(sizeHint));
}

DatabaseCheck::~DatabaseCheck() = default;

void DatabaseCheck::read(QByteArrayView text, bool end)
{
    m_checker->read(text, end);
}

void DatabaseCheck::knowItems(const QStringList& itemHeaders)
{
    m_checker->knowItems(KnownItems(itemHeaders));
}

void DatabaseCheck::knowItems(KnownItems items)
{
    m_checker->knowItems(std::move(items));
}

QList<Finding> DatabaseCheck::finish()
{
    return m_checker->finish();
}

QList<Finding> checkDatabase(QByteArrayView utf8, const Vocabulary& vocabulary,
                             const QStringList& itemHeaders)
{
    DatabaseCheck check(vocabulary);
    check.knowItems(itemHeaders);
    check.read(utf8, true);
    return check.finish();
}

} // namespace check
