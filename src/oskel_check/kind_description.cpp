/*
 * Gives the list of kinds that have a word of their own, and a short description of a kind in
 * Japanese or English. Both rest on the numeric values of check::Kind: namedKinds() counts from 0
 * to UnwritableCharacter, and kindDescription() uses the value as a row of one table, so the table
 * needs a row for each value in that range, in the same order.
 */
#include "oskel_check/kind_description.h"

namespace oskelcheck {

namespace {

struct DescriptionRow {
    QStringView japanese;
    QStringView english;
};

// By check::Kind, up to the unwritable characters.
constexpr DescriptionRow kDescriptions[] = {
    {u"return で終わらないイベント", u"an event that does not end in return"},
    {u"閉じられていない /* コメント", u"a /* comment that is never closed"},
    {u"endif の無い if、endwhile の無い while など",
     u"if without endif, while without endwhile, and so on"},
    {u"同じアイテムの二つ目のブロック", u"a second block for the same item header"},
    {u"イベント表に無いイベント名", u"an event name that is not in the event table"},
    {u"効果の一覧の語に一字違いで、二回以下しか使われない語",
     u"a word one edit from a catalogue keyword, used at most twice"},
    {u"どのアイテムファイルにも無いアイテム", u"an item header that is in none of the item files"},
    {u"どのブロックのイベントにも属さない行", u"a line that belongs to no event of any block"},
    {u"コードページ932で読めないバイト", u"bytes that code page 932 cannot read"},
    {u"コードページ932で保存出来ない文字", u"characters that code page 932 cannot save"},
};

} // namespace

QList<check::Kind> namedKinds()
{
    QList<check::Kind> kinds;
    for (int kind = 0; kind <= int(check::Kind::UnwritableCharacter); ++kind)
        kinds.append(check::Kind(kind));
    return kinds;
}

QStringView kindDescription(check::Kind kind, check::Language language)
{
    // SecondCode has no row of its own and shares that of UnreadableBytes; another kind past
    // UnwritableCharacter would read beyond the table.
    const int row = kind == check::Kind::SecondCode ? int(check::Kind::UnreadableBytes) : int(kind);
    return language == check::Language::Japanese ? kDescriptions[row].japanese
                                                 : kDescriptions[row].english;
}

} // namespace oskelcheck
