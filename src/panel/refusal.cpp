/*
 * Decides whether a category may be chosen in a given set under a given event, by searching a
 * fixed table of exceptions. Each entry names one category, up to two conditions that narrow where
 * it is refused, and what the caller needs to react: the warning lines, their timing and the
 * replacement. The search only reads the table and moves no control, so acting on the result is
 * left to the caller.
 */
#include "panel/refusal.h"

#include <QList>

using namespace Qt::StringLiterals;

namespace panel {

namespace {

using catalogue::Category;

// The table is a function-local static, built on the first call and kept until the program ends,
// so a pointer to one of its entries stays valid after the search returns.
const QList<Refusal>& refusals()
{
    const QString invalid = u"この設定は無効な為選択出来ません"_s;
    const QString consumablesOnly = u"消費系アイテム以外には設定出来ませんのでご注意下さい"_s;
    static const QList<Refusal> table = {
        {.category = Category::Toggle,
         .equipEventsOnly = true,
         .secondSetOnly = false,
         .warning = WarningTime::BeforeMove,
         .lines = {invalid, u"トグル項目には装備⇔解除イベントは存在しません"_s,
                   u"装備や解除はチェックボックス操作にて行って下さい"_s},
         .replacement = Category::ExtParam},
        {.category = Category::Heal,
         .equipEventsOnly = true,
         .secondSetOnly = false,
         .warning = WarningTime::BeforeMove,
         .lines = {invalid, u"回復関連項目には装備⇔解除イベントは存在しません"_s, consumablesOnly},
         .replacement = Category::SizeDamage},
        {.category = Category::SkillOnUse,
         .equipEventsOnly = true,
         .secondSetOnly = false,
         .warning = WarningTime::BeforeMove,
         .lines = {invalid, u"使用時スキル発動項目には装備⇔解除イベントは存在しません"_s,
                   consumablesOnly},
         .replacement = Category::SkillUsable},
        {.category = Category::AutoSkill,
         .equipEventsOnly = true,
         .secondSetOnly = false,
         .warning = WarningTime::BeforeMove,
         .lines = {invalid, u"スキル自動発動項目には装備⇔解除イベントは存在しません"_s,
                   u"また、現状では攻撃時イベントにのみ適応されます"_s,
                   u"武器以外に設定しても効果が出ませんのでご注意下さい"_s},
         .replacement = Category::SkillUsable},
        // Set 2 moves first, so the user reads the warning with the replacement already shown.
        {.category = Category::BodyAttribute,
         .equipEventsOnly = false,
         .secondSetOnly = true,
         .warning = WarningTime::AfterMove,
         .lines = {u"ここではアイテム属性変化を選択出来ません"_s,
                   u"アイテム属性変化はセット＃１にて設定して下さい"_s},
         .replacement = Category::AttrTolerance},
    };
    return table;
}

bool isEquipEvent(int eventRow)
{
    return eventRow == catalogue::row(catalogue::Event::OnStartEquip) ||
           eventRow == catalogue::row(catalogue::Event::OnFinishEquip);
}

} // namespace

// For example, Heal in set 1 under OnStartEquip yields the entry that moves to SizeDamage, while
// under an event other than the two equip ones it yields nullptr. BodyAttribute is refused in set
// 2 whatever the event, and accepted in set 1.
const Refusal* findRefusal(int setNumber, int eventRow, int categoryRow)
{
    for (const Refusal& refusal : refusals()) {
        if (catalogue::row(refusal.category) != categoryRow)
            continue;
        // A flag that is false sets no condition; one that is true and unmet skips just this
        // entry, so a later entry for the same category could still match.
        if (refusal.equipEventsOnly && !isEquipEvent(eventRow))
            continue;
        if (refusal.secondSetOnly && setNumber != 2)
            continue;
        return &refusal;
    }
    return nullptr;
}

} // namespace panel
