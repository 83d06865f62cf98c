#include "script/selection_check.h"

#include "catalogue/category.h"
#include "ui/dazezer_av.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace script {

using catalogue::Event;
using catalogue::HealItem;
using catalogue::row;

namespace {

bool hasEffectItem(const ui::EditSet& set)
{
    // A keyword list loses its row when its picker goes to the cancel row, and a category puts
    // every picker it does not offer there; so this holds exactly when the offered picker
    // stands on a real row.
    return std::any_of(
        catalogue::kEffectCodes.begin(), catalogue::kEffectCodes.end(),
        [&](catalogue::EffectCode code) { return set.keywordList(code).selectedRow() >= 0; });
}

std::optional<MissingChoice> missingValue(const ui::EditSet& set)
{
    const bool leftShown = set.leftValue().isVisible();
    const bool rightShown = set.rightValue().isVisible();
    // Nothing is trimmed or parsed: a single space passes and goes into the line as typed.
    const bool leftEmpty = set.leftValue().text().isEmpty();
    const bool rightEmpty = set.rightValue().text().isEmpty();
    if (leftShown && rightShown) {
        if (leftEmpty)
            return MissingChoice::LeftValue;
        if (rightEmpty)
            return MissingChoice::RightValue;
    } else if (leftShown) {
        // The HP and SP recovery takes no amount; the panel hides and empties the box for it,
        // yet the check is kept against the picker in case the box is ever left shown.
        const bool healsAll =
            set.picker(catalogue::EffectCode::HL).selectedRow() == row(HealItem::HPSP);
        if (!healsAll && leftEmpty)
            return MissingChoice::LeftValue;
    } else if (rightShown) {
        if (rightEmpty)
            return MissingChoice::RightValue;
    }
    return std::nullopt;
}

} // namespace

std::optional<MissingChoice> firstMissingChoice(const ui::DazezerAv& form)
{
    if (form.List1A.selectedRow() < 0)
        return MissingChoice::Item;
    const int event = form.Combo2A.selectedRow();
    if (event < row(Event::OnAttack) || event > row(Event::OnFinishEquip))
        return MissingChoice::Event;
    const ui::EditSet& set = form.set(1);
    if (set.categoryPicker().selectedRow() <= 0)
        return MissingChoice::Category;
    if (!hasEffectItem(set))
        return MissingChoice::EffectItem;
    return missingValue(set);
}

QStringList refusalLines(MissingChoice missing)
{
    // Indexed by MissingChoice.
    static const std::array<QStringList, 6> lines = {
        QStringList{u"アイテム（青枠）が選択されていません"_s,
                    u"アイテム（青枠）を選択して下さい"_s},
        QStringList{u"イベント（黄色枠）が選択されていません"_s,
                    u"イベント（黄色枠）を選択して下さい"_s},
        QStringList{u"種別項目（緑枠）が選択されていません"_s,
                    u"種別項目（緑枠）を選択して下さい"_s},
        QStringList{u"効果項目（赤枠）が選択されていません"_s,
                    u"効果項目（赤枠）を選択して下さい"_s},
        QStringList{u"数値が入力されていません"_s,
                    u"入力ボックス（水色枠左）へ値を入力して下さい"_s},
        QStringList{u"数値が入力されていません"_s,
                    u"入力ボックス（水色枠右）へ値を入力して下さい"_s},
    };
    return lines[static_cast<std::size_t>(missing)];
}

} // namespace script
