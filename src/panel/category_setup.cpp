#include "panel/category_setup.h"

#include "catalogue/category.h"
#include "ui/texts.h"

#include <QList>

namespace panel {

namespace {

// Indexed by category row; row 0 is a placeholder and never handed out.
const QList<CategorySetup>& setups()
{
    const QString none = ui::texts::noSettingArea();
    const QString upDown = u"上昇 / 下降"_s;
    const QString moreLess = u"増加 / 減少"_s;
    static const QList<CategorySetup> table = {
        {},
        {none, false, none, false, ShownCheck::Direction, none},
        {u"～属性攻撃に対する耐性(%)"_s, true, none, false, ShownCheck::Direction, upDown},
        {u"～属性に対しての追加ダメ(%)"_s, true, none, false, ShownCheck::Direction, moreLess},
        {u"～種族に対する耐性(%)"_s, true, none, false, ShownCheck::Direction, upDown},
        {u"～種族に対しての追加ダメ(%)"_s, true, none, false, ShownCheck::Direction, moreLess},
        {u"ステ異常に対する耐性(%)"_s, true, none, false, ShownCheck::Direction, upDown},
        {u"攻撃時ステ異常追加確立(%)"_s, true, none, false, ShownCheck::Direction, upDown},
        {u"基本ステータス能力変化数値"_s, true, none, false, ShownCheck::Direction, upDown},
        {none, false, none, false, ShownCheck::Switch, u"装備 / 解除"_s},
        {u"ＨＰ＆ＳＰ回復数値"_s, true, none, false, ShownCheck::None, {}},
        {u"～型に対しての追加ダメ(%)"_s, true, none, false, ShownCheck::Direction, moreLess},
        {u"与ダメージからの吸収割合(%)"_s, true, u"攻撃命中時の吸収確立(%)"_s, true,
         ShownCheck::Direction, upDown},
        // The gap in the caption is an ideographic space.
        {u"その他\u3000変化数値"_s, true, none, false, ShownCheck::Direction,
         u"上昇(増) / 下降(減)"_s},
        {u"使用可能最大スキルレベル"_s, true, none, false, ShownCheck::Switch,
         u"使用可能 / 使用不能"_s},
        {u"使用スキルレベル"_s, true, none, false, ShownCheck::None, {}},
        {u"最大スキルレベル"_s, true, u"スキル発動確立(%)"_s, true, ShownCheck::None, {}},
    };
    Q_ASSERT(table.size() == catalogue::kCategoryCount);
    return table;
}

} // namespace

const CategorySetup* categorySetup(int categoryRow)
{
    if (categoryRow <= catalogue::row(catalogue::Category::Cancel) ||
        categoryRow >= setups().size())
        return nullptr;
    return &setups()[categoryRow];
}

} // namespace panel
