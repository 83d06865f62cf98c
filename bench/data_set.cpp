#include "data_set.h"

#include "data/cp932.h"
#include "data/data_file.h"

#include <QDir>
#include <QFile>

#include <array>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

// Block ids start here; the consumables without a block lie below.
constexpr int kFirstBlockId = 20001;
// At most 999 consumables are asked for below, so their ids end at 1499, well under the first
// block id.
constexpr int kFirstConsumeId = 501;

bool writeCp932(const QString& dir, QLatin1StringView name, const QString& text)
{
    QFile file(data::dataFilePath(dir, name));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = data::encodeCp932(text).bytes;
    // A short write or a failed flush counts as failure, since QFile may still hold the bytes in
    // its buffer.
    return file.write(bytes) == bytes.size() && file.flush();
}

// Words for the comment lines and item names, so that the text is not one line repeated.
constexpr std::array kNouns{u"剣",   u"短剣", u"槍",         u"弓",     u"杖", u"鎧",
                            u"盾",   u"兜",   u"指輪",       u"首飾り", u"靴", u"薬草",
                            u"巻物", u"宝石", u"ポーション", u"マント"};
constexpr std::array kAdjectives{u"古びた", u"光る",   u"呪われた", u"聖なる",
                                 u"炎の",   u"氷の",   u"風の",     u"大地の",
                                 u"闇の",   u"小さな", u"見習いの", u"王家の"};

// Dividing by 7 lets the noun change more slowly than the adjective, so the pairs repeat only
// after 336 ids. Id 20001 takes adjective 9 and noun 9, 小さな首飾り.
QString itemName(int id)
{
    return QString::fromUtf16(kAdjectives[size_t(id) % kAdjectives.size()]) +
           QString::fromUtf16(kNouns[size_t(id / 7) % kNouns.size()]);
}

// What hand-written comments put around an item's name beyond kana and kanji: numbers in
// circles and Roman numerals (NEC's row 13), symbols, full-width signs, Greek and Cyrillic, the
// IBM kanji, half-width katakana with their sound marks, squared words. Each comment holds one
// mark and one note, about two such characters to a block of some 100 (1.9 %): comments number
// effects, mark ranges and write words in half-width kana, and an ① before every item alone
// (under 1 % of the characters) already put one in nearly every piece the area measures.
constexpr std::array kCommentMarks{u"①", u"②", u"③", u"④", u"⑩", u"Ⅰ", u"Ⅱ",  u"Ⅲ",
                                   u"★", u"☆", u"※", u"◆", u"→", u"♪", u"㈱", u"№"};
constexpr std::array kCommentNotes{
    u" 攻撃＋10～20", u" ﾀﾞﾒｰｼﾞ↑",   u" 髙﨑式", u" α版",           u" ＼100", u" 耐性≒50％",
    u" ㍉ 単位 ㎏",   u" ⅰ～ⅲ 段階", u" Ω ∞",    u" ﾎﾟｰｼｮﾝ 〝改〟", u" ℃ ±5",  u" ∴ Д"};

// A byte that is no character in one comment of this many: what a cut through a character of
// another file leaves, shown by the area as the byte's value in a box.
constexpr int kKeptByteEvery = 64;

// One event block of six lines, about 125 bytes: a comment, the header, the event, one effect
// line, "return" and an empty line. A marked comment holds the characters of kCommentMarks and
// kCommentNotes, and now and then a byte that is no character.
void appendBlock(QString& text, int id, bool markedComment = false)
{
    static const std::array<QString, 8> effects{
        u"\tAddExtParam User VAR_STRAMOUNT %1"_s, u"\tSubAttrTolerace PROPERTY_Fire %1"_s,
        u"\tRaceAddDamage RACE_Dragon %1"_s,      u"\tAddSkillMas User SKILL_BASH %1"_s,
        u"\tSizeAddDamage SIZE_Large %1"_s,       u"\tAddExtParam User VAR_MAXHPAMOUNT %1"_s,
        u"\tEnableSkill User SKILL_HEAL %1"_s,    u"\tAttrAddTolerace PROPERTY_Water %1"_s,
    };
    static const std::array<QString, 4> events{u"OnStartEquip"_s, u"OnAttack"_s, u"OnConsume"_s,
                                               u"OnDefence"_s};
    if (markedComment) {
        QString note = QString::fromUtf16(kCommentNotes[size_t(id / 16) % kCommentNotes.size()]);
        if (id % kKeptByteEvery == 0)
            note += QChar(data::kKeptByteBase + 0x82); // a lead byte before a space
        text += u"// "_s + QString::fromUtf16(kCommentMarks[size_t(id) % kCommentMarks.size()]) +
                itemName(id) + u"（架空アイテム）の特殊効果 %1"_s.arg(id) + note + u"\r\n"_s;
    } else {
        text += u"// "_s + itemName(id) + u"（架空アイテム）の特殊効果 %1\r\n"_s.arg(id);
    }
    text += u"item %1\r\n"_s.arg(id);
    text += u"\tevent "_s + events[size_t(id) % events.size()] + u":\r\n"_s;
    text += effects[size_t(id / 3) % effects.size()].arg(id % 97 + 1) + u"\r\n"_s;
    text += u"return\r\n\r\n"_s;
}

// An item line: index, id, name (sometimes quoted, as the game's tools write it), then fields
// the editor ignores.
QString itemLine(int index, int id)
{
    // Indexes 0, 5, 10 and so on are quoted: index 0 with id 501 gives 0,501,"小さな兜",7,0.
    const QString name = index % 5 == 0 ? u"\"%1\""_s.arg(itemName(id)) : itemName(id);
    return u"%1,%2,%3,%4,%5\r\n"_s.arg(index).arg(id).arg(name).arg(id % 9 + 1).arg(index * 10);
}

} // namespace

DataSet DataSet::typical()
{
    // The values follow the order of the fields: name, blocks, consumables, drop items, equipment,
    // skills; longLineBytes keeps its 0.
    return {u"typical"_s, 2000, 500, 500, 1000, 1000};
}

DataSet DataSet::large()
{
    return {u"large"_s, 60000, 999, 999, 9999, 20000};
}

DataSet DataSet::nearlyEmpty()
{
    return {u"nearly empty"_s, 1, 1, 0, 1, 1};
}

DataSet DataSet::growth(int factor)
{
    DataSet set = nearlyEmpty();
    // ScaleBenchmark::run() recognises a growth set by the start of this name, so the prefix must
    // stay.
    set.name = u"growth %1x"_s.arg(factor);
    set.blocks = 7500 * factor;
    return set;
}

DataSet DataSet::longLine()
{
    DataSet set = nearlyEmpty();
    set.name = u"long line 1 MB"_s;
    set.blocks = 2000;
    set.longLineBytes = 1'000'000;
    return set;
}

DataSet DataSet::oneLine()
{
    DataSet set = longLine();
    set.name = u"one line 32 MB"_s;
    // With no blocks the opening comment is left out too, so the long line is the whole database.
    set.blocks = 0;
    set.longLineBytes = 32'000'000;
    return set;
}

// The words accepted here are not the sets' own names: "empty" gives the set called "nearly
// empty". "growth4" gives 30,000 blocks, while "growth", "growth0" and "growthx" give nullopt.
std::optional<DataSet> DataSet::named(const QString& name)
{
    if (name == u"typical")
        return typical();
    if (name == u"large")
        return large();
    if (name == u"empty")
        return nearlyEmpty();
    if (name == u"longline")
        return longLine();
    if (name == u"oneline")
        return oneLine();
    if (name.startsWith(u"growth") && name.mid(6).toInt() > 0)
        return growth(name.mid(6).toInt());
    return std::nullopt;
}

bool DataSet::write(const QString& dir) const
{
    if (!QDir().mkpath(dir))
        return false;

    const int lastBlockId = kFirstBlockId + blocks - 1;
    QString database;
    database.reserve(qsizetype(blocks) * 128);
    if (blocks > 0)
        database += u"// ベンチマーク用の架空データベース（%1 ブロック）\r\n\r\n"_s.arg(blocks);
    for (int id = kFirstBlockId; id <= lastBlockId; ++id)
        appendBlock(database, id);
    if (longLineBytes > 0) {
        QString line;
        qsizetype bytes = 0;
        for (int id = lastBlockId + 1; bytes < longLineBytes; ++id) {
            QString block;
            appendBlock(block, id, true);
            block.replace(u"\r\n"_s, u" "_s);
            bytes += data::encodeCp932(block).bytes.size();
            line += block;
        }
        database += line;
    }
    if (!writeCp932(dir, data::kScriptDatabaseFile, database))
        return false;

    // Consumables have no block; the drop items and the equipment have, the last equipment
    // being the database's last block.
    const auto header = u"// 架空アイテム一覧\r\n//id,名前\r\n"_s;
    QString consume = header;
    for (int i = 0; i < consumeItems; ++i)
        consume += itemLine(i, kFirstConsumeId + i);
    QString drop = header;
    for (int i = 0; i < dropItems; ++i)
        drop += itemLine(i, kFirstBlockId + i);
    QString equip = header;
    for (int i = 0; i < equipItems; ++i)
        equip += itemLine(i, lastBlockId - equipItems + 1 + i);
    if (!writeCp932(dir, data::kConsumeItemFile, consume) ||
        !writeCp932(dir, data::kDropItemFile, drop) ||
        !writeCp932(dir, data::kEquipItemFile, equip))
        return false;

    QString skillTable;
    for (int i = 1; i <= skills; ++i) {
        const QString label =
            i % 4 == 0 ? u"\"架空スキル%1,改\""_s.arg(i) : u"架空スキル%1"_s.arg(i);
        skillTable += u"SKILL_BENCH%1,%2,%3\r\n"_s.arg(i).arg(label).arg(i % 10 + 1);
    }
    return writeCp932(dir, data::kSkillTableFile, skillTable);
}

} // namespace bench
