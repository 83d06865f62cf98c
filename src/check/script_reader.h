#pragma once

#include "check/database_checker.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QStringList>

#include <bitset>
#include <memory>
#include <string_view>
#include <unordered_set>

namespace check {

// What a byte of the script is to its reader. The numbers are those of the styles a view gives
// them, so they never change their order.
enum class ScriptStyle : quint8 {
    Text = 0,
    Comment,
    // "item 1101" at a line's start.
    ItemHeader,
    // The word that begins a block of another kind ("Buff" of `Buff "…"`).
    BlockHeader,
    // "event OnAttack:".
    Event,
    Return,
    // if, elseif, else, endif, while, endwhile, var.
    Control,
    // A word of the catalogue ("AddExtParam", "User").
    Keyword,
    // VAR_… names.
    Variable,
    Number,
    String,
    // A byte that code page 932 cannot read, which the area shows as a box: it keeps the look of
    // the plain text wherever it stands, a comment too.
    KeptByte,
};
inline constexpr int kScriptStyleCount = int(ScriptStyle::KeptByte) + 1;

// What one line leaves for the next: whether a /* comment runs on, whether the next line is in
// a block and in an event section, and how many ifs and whiles that section has open. Packed
// into an int, as an editor keeps it per line; the int of the first line's state is 0.
struct LineState {
    bool inComment = false;
    bool inBlock = false;
    bool inSection = false;
    quint16 open = 0;

    int toInt() const
    {
        return int(inComment) | int(inBlock) << 1 | int(inSection) << 2 | open << 3;
    }
    static LineState fromInt(int state)
    {
        return {(state & 1) != 0, (state & 2) != 0, (state & 4) != 0, quint16(state >> 3)};
    }
    friend bool operator==(const LineState&, const LineState&) = default;
};

// What a line is, by its code.
enum class LineKind : quint8 {
    Other,
    ItemHeader,
    BlockHeader,
    Event,
    // The return that ends an event section (one inside an if or a while does not).
    Return,
};

// A line's place in the folds: blocks at level 0, a block's lines and its event headers at 1, a
// section's lines at the level after its event header's. A header's fold holds the lines after
// it up to the next line of its level or lower.
struct FoldLevel {
    int level = 0;
    bool header = false;
    friend bool operator==(const FoldLevel&, const FoldLevel&) = default;
};

struct LineReading {
    LineState after;
    LineKind kind = LineKind::Other;
    FoldLevel fold;
};

// Reads the script as the check reads it, one line at a time from the state the line before
// left, so that a view can read from any line whose state it knows. Reading touches nothing and
// may run on any thread.
class ScriptReader {
public:
    // `keywords`: the catalogue's words beyond the vocabulary's commands (the effect keywords,
    // "User", "VAR_STRAMOUNT" …), as words of their own: "ExtParam User" gives two.
    explicit ScriptReader(const Vocabulary& vocabulary, const QStringList& keywords = {});

    // `line`: the UTF-8 of one line without its line end. With `styles`, writes the style of
    // each of its bytes there, line.size() of them.
    LineReading readLine(QByteArrayView line, LineState before,
                         ScriptStyle* styles = nullptr) const;
    // The state the lines of `text` before `offset` leave (`offset` at a line's start), read from
    // the text's start: for a reader that keeps no states of its own.
    LineState stateBefore(QByteArrayView text, qsizetype offset) const;
    // The same, the styles as one byte each.
    QByteArray styleLine(QByteArrayView line, LineState before, LineState* after = nullptr) const;

    // The item header that `line` is, "item 1101" as it stands in the line (letters in any
    // case, the check finds it so), or empty when it is none.
    static QByteArrayView itemHeaderOf(QByteArrayView line, LineState before);

    // The words the text uses, for completion: the first word of each line's code, and every
    // VAR_ name, outside comments, each once.
    static QSet<QByteArray> usedWords(QByteArrayView text);
    // The words offered for completion at a caret after `prefix` (a word's start, perhaps
    // empty): the catalogue's words, the VAR_ names, the event names and `used`, those that
    // begin with `prefix` in any case of its letters, other than `prefix` itself, each once,
    // sorted as a reader looks them up (case aside).
    QStringList completions(QStringView prefix, const QSet<QByteArray>& used = {}) const;

    // The words, for a view that lists them.
    const QStringList& events() const { return m_eventList; }

private:
    bool isKeyword(std::string_view word) const;
    bool isCommand(std::string_view word) const;

    QStringList m_eventList;
    QList<QByteArray> m_eventBytes;
    QList<QByteArray> m_commandBytes;
    QList<QByteArray> m_keywordBytes;
    // Looked up by the text's own bytes.
    std::unordered_set<std::string_view> m_commands;
    std::unordered_set<std::string_view> m_keywords;
    // Asked of every character past ASCII.
    std::unique_ptr<std::bitset<0x10000>> m_isByteCharacter;
};

} // namespace check
