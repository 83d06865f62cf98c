/*
 * Keeps a fixed table that says, for a category row, which captions, value boxes and checkbox a
 * set shows, and looks up one entry by its row number. The table is built on the first lookup that
 * needs it and stays unchanged until the program ends. A row without a set-up yields a null
 * pointer, which the caller has to test before reading any caption.
 */
#include "panel/category_setup.h"

#include "catalogue/category.h"
#include "ui/texts.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace panel {

namespace {

// Indexed by category row; row 0 is a placeholder and never handed out.
const QList<CategorySetup>& setups()
{
    // These three captions are shared by several rows. The locals are made on every call, but only
    // those of the first call end up in the table.
    const QString none = ui::texts::noSettingArea();
    const QString upDown = u"上昇 / 下降"_s;
    const QString moreLess = u"増加 / 減少"_s;
    // Position is the key: entry n belongs to category row n, so inserting or moving an entry
    // shifts every row after it. Row 12, the absorption entry, is found by counting from the empty
    // entry as 0. A field left out keeps its default from CategorySetup, which means a hidden box
    // or an empty caption.
    static const QList<CategorySetup> table = {
        {},
        {.leftCaption = none,
         .rightCaption = none,
         .check = ShownCheck::Direction,
         .checkCaption = none},
        {.leftCaption = u"～属性攻撃に対する耐性(%)"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::Direction,
         .checkCaption = upDown},
        {.leftCaption = u"～属性に対しての追加ダメ(%)"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::Direction,
         .checkCaption = moreLess},
        {.leftCaption = u"～種族に対する耐性(%)"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::Direction,
         .checkCaption = upDown},
        {.leftCaption = u"～種族に対しての追加ダメ(%)"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::Direction,
         .checkCaption = moreLess},
        {.leftCaption = u"ステ異常に対する耐性(%)"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::Direction,
         .checkCaption = upDown},
        {.leftCaption = u"攻撃時ステ異常追加確立(%)"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::Direction,
         .checkCaption = upDown},
        {.leftCaption = u"基本ステータス能力変化数値"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::Direction,
         .checkCaption = upDown},
        {.leftCaption = none,
         .rightCaption = none,
         .check = ShownCheck::Switch,
         .checkCaption = u"装備 / 解除"_s},
        {.leftCaption = u"ＨＰ＆ＳＰ回復数値"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::None},
        {.leftCaption = u"～型に対しての追加ダメ(%)"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::Direction,
         .checkCaption = moreLess},
        {.leftCaption = u"与ダメージからの吸収割合(%)"_s,
         .leftBoxShown = true,
         .rightCaption = u"攻撃命中時の吸収確立(%)"_s,
         .rightBoxShown = true,
         .check = ShownCheck::Direction,
         .checkCaption = upDown},
        // The gap in the caption is an ideographic space.
        {.leftCaption = u"その他\u3000変化数値"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::Direction,
         .checkCaption = u"上昇(増) / 下降(減)"_s},
        {.leftCaption = u"使用可能最大スキルレベル"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::Switch,
         .checkCaption = u"使用可能 / 使用不能"_s},
        {.leftCaption = u"使用スキルレベル"_s,
         .leftBoxShown = true,
         .rightCaption = none,
         .check = ShownCheck::None},
        {.leftCaption = u"最大スキルレベル"_s,
         .leftBoxShown = true,
         .rightCaption = u"スキル発動確立(%)"_s,
         .rightBoxShown = true,
         .check = ShownCheck::None},
    };
    // Ties the table to the catalogue's number of categories, the placeholder included. Release
    // builds normally compile the check out, so a mismatch shows up only in a debug run.
    Q_ASSERT(table.size() == catalogue::kCategoryCount);
    return table;
}

} // namespace

const CategorySetup* categorySetup(int categoryRow)
{
    // The lower test turns away -1 (no selection) together with the cancel row; the upper one
    // keeps the index inside the table, whose last row is 16.
    if (categoryRow <= catalogue::row(catalogue::Category::Cancel) ||
        categoryRow >= setups().size())
        return nullptr;
    // The pointer leads into the static table, so it stays valid and the caller must not delete
    // it.
    return &setups()[categoryRow];
}

} // namespace panel
