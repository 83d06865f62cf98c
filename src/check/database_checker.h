#pragma once

#include "check/finding.h"

#include <QByteArrayView>
#include <QList>
#include <QStringList>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace check {

// The words the check knows, from the effect catalogue: the event names of the event table
// ("OnAttack" …), and every first word an effect line of the generator can have
// ("AddExtParam", "HealHP" …).
struct Vocabulary {
    QStringList events;
    QStringList commands;
};

// The item headers of the item files ("item 501"), folded once as the check compares them
// ("ITEM 501" is the same item), so that they can be made ready on another thread.
class KnownItems {
public:
    KnownItems() = default;
    explicit KnownItems(const QStringList& itemHeaders);
    // The same headers as UTF-8, taken over rather than copied.
    explicit KnownItems(std::vector<std::string> utf8Headers);

    // Whether a header folded as the check folds it is one of them.
    bool containsFolded(std::string_view key) const;

private:
    std::vector<std::string> m_keys;
    // Places in m_keys from 1, by hash; at most half of them used.
    std::vector<quint32> m_slots;
};

// Checks the script database as the server's scripts are written, not only as the generator
// writes them, and changes nothing. `utf8`: the text (line ends CR LF, LF or CR alike);
// `itemHeaders`: the item headers of the item files ("item 501"). The findings come in the
// order of the text.
QList<Finding> checkDatabase(QByteArrayView utf8, const Vocabulary& vocabulary,
                             const QStringList& itemHeaders);

// The same check read as the text comes, piece by piece, so that it runs beside the reading of
// the file; the item files may come at any time before the end. `sizeHint`: about how long the
// text will be, for the room the findings take.
class DatabaseCheck {
public:
    // Where the text comes from. A text that data::decodeCp932ToUtf8() made of a file holds no
    // character that code page 932 cannot save, so only its kept bytes need a second look; any
    // other text (what the user typed) is looked at character by character.
    enum class Origin { AnyText, DecodedCp932 };

    explicit DatabaseCheck(const Vocabulary& vocabulary, qsizetype sizeHint = 0,
                           Origin origin = Origin::AnyText);
    ~DatabaseCheck();
    DatabaseCheck(const DatabaseCheck&) = delete;
    DatabaseCheck& operator=(const DatabaseCheck&) = delete;

    // Reads on through `text`, the whole text so far: each call's text is the last one's with
    // more after it, in the same memory (the check keeps words of the text until finish()).
    // A line is read once its end is there; with `end`, the text ends here.
    void read(QByteArrayView text, bool end);
    // The item headers of the item files, as for checkDatabase(); may come between two reads.
    // The headers read before them wait until then.
    void knowItems(const QStringList& itemHeaders);
    void knowItems(KnownItems items);
    // The findings, once the text has ended (no item is known if knowItems() was not called).
    QList<Finding> finish();

private:
    class Checker;
    std::unique_ptr<Checker> m_checker;
};

// Whether one edit turns `a` into `b`: a letter changed, added or dropped, or two neighbours
// swapped. Equal words are no edit apart.
bool oneEditApart(QByteArrayView a, QByteArrayView b);

} // namespace check
