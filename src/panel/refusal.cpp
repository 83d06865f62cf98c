#include "panel/refusal.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace panel {

namespace {

using catalogue::Category;

const QList<Refusal>& refusals()
{
    const QString invalid = u"この設定は無効な為選択出来ません"_s;
    const QString consumablesOnly = u"消費系アイテム以外には設定出来ませんのでご注意下さい"_s;
    static const QList<Refusal> table = {
        {Category::Toggle,
         true,
         false,
         WarningTime::BeforeMove,
         {invalid, u"トグル項目には装備⇔解除イベントは存在しません"_s,
          u"装備や解除はチェックボックス操作にて行って下さい"_s},
         Category::ExtParam},
        {Category::Heal,
         true,
         false,
         WarningTime::BeforeMove,
         {invalid, u"回復関連項目には装備⇔解除イベントは存在しません"_s, consumablesOnly},
         Category::SizeDamage},
        {Category::SkillOnUse,
         true,
         false,
         WarningTime::BeforeMove,
         {invalid, u"使用時スキル発動項目には装備⇔解除イベントは存在しません"_s, consumablesOnly},
         Category::SkillUsable},
        {Category::AutoSkill,
         true,
         false,
         WarningTime::BeforeMove,
         {invalid, u"スキル自動発動項目には装備⇔解除イベントは存在しません"_s,
          u"また、現状では攻撃時イベントにのみ適応されます"_s,
          u"武器以外に設定しても効果が出ませんのでご注意下さい"_s},
         Category::SkillUsable},
        // Set 2 moves first, so the user reads the warning with the replacement already shown.
        {Category::BodyAttribute,
         false,
         true,
         WarningTime::AfterMove,
         {u"ここではアイテム属性変化を選択出来ません"_s,
          u"アイテム属性変化はセット＃１にて設定して下さい"_s},
         Category::AttrTolerance},
    };
    return table;
}

bool isEquipEvent(int eventRow)
{
    return eventRow == catalogue::row(catalogue::Event::OnStartEquip) ||
           eventRow == catalogue::row(catalogue::Event::OnFinishEquip);
}

} // namespace

const Refusal* findRefusal(int setNumber, int eventRow, int categoryRow)
{
    for (const Refusal& refusal : refusals()) {
        if (catalogue::row(refusal.category) != categoryRow)
            continue;
        if (refusal.equipEventsOnly && !isEquipEvent(eventRow))
            continue;
        if (refusal.secondSetOnly && setNumber != 2)
            continue;
        return &refusal;
    }
    return nullptr;
}

} // namespace panel
