#include "panel/editing_panel.h"

#include "catalogue/category.h"
#include "catalogue/table.h"
#include "panel/category_setup.h"
#include "panel/refusal.h"
#include "ui/dazezer_av.h"
#include "ui/message_boxes.h"

#include <array>

using namespace Qt::StringLiterals;

namespace panel {

namespace {

using catalogue::Category;
using catalogue::EffectCode;
using catalogue::Event;
using catalogue::HealItem;

// The order in which a category choice resets a set's effect pickers. It decides the order of
// the nested Clicks (and so of the HL rule among them), which is why it is not simply the order
// of the effect codes.
constexpr std::array<EffectCode, catalogue::kEffectCodeCount> kResetOrder = {
    EffectCode::BA, EffectCode::RA, EffectCode::ST, EffectCode::EP,  EffectCode::TG,
    EffectCode::HL, EffectCode::SC, EffectCode::DR, EffectCode::ETC, EffectCode::SKILL,
};

constexpr int kCancelRow = 0;

void showCheck(ui::CheckBox& shown, ui::CheckBox& hidden, const QString& caption)
{
    shown.setCaption(caption);
    shown.setVisible(true);
    hidden.setVisible(false);
}

} // namespace

EditingPanel::EditingPanel(ui::DazezerAv& form, ui::MessageBoxes& messages, QObject* parent)
    : QObject(parent), m_form(form), m_messages(messages)
{
    connect(&form.Combo2A, &ui::ListControl::clicked, this, &EditingPanel::chooseEvent);
    connectPair(form.Combo2A, form.List2A);

    for (int number : {1, 2}) {
        ui::EditSet& set = form.set(number);
        connect(&set.categoryPicker(), &ui::ListControl::clicked, this,
                [this, &set] { chooseCategory(set); });
        connectPair(set.categoryPicker(), set.categoryKeywords());

        for (EffectCode code : catalogue::kEffectCodes) {
            ui::ListControl& picker = set.picker(code);
            ui::ListControl& keywords = set.keywordList(code);
            // The HL rule runs before the follow rule.
            if (code == EffectCode::HL)
                connect(&picker, &ui::ListControl::clicked, this,
                        [this, &set] { applyHealRule(set); });
            // The follow rule. The event and category pickers end their own choice with it.
            connect(&picker, &ui::ListControl::clicked, this,
                    [&picker, &keywords] { keywords.setSelectedRow(picker.selectedRow()); });
            connectPair(picker, keywords);
        }
    }
}

// The cancel rule: a picker on its cancel row leaves its keyword list without a selected row,
// so a cancelled choice reads as the empty keyword, exactly like a choice never made.
void EditingPanel::connectPair(ui::ListControl& picker, ui::ListControl& keywords)
{
    connect(&keywords, &ui::ListControl::clicked, this, [&picker, &keywords] {
        if (picker.selectedRow() == kCancelRow)
            keywords.setSelectedRow(-1);
    });
}

void EditingPanel::chooseEvent()
{
    const int event = m_form.Combo2A.selectedRow();
    const bool onEquip = event == catalogue::row(Event::OnStartEquip);
    ui::ListControl& firstCategory = m_form.set(1).categoryPicker();
    ui::ListControl& secondCategory = m_form.set(2).categoryPicker();

    // Set 2 and the unequip half only exist for the on-equip event; the tick is offered afresh
    // each time that event is chosen.
    m_form.Check2A.setEnabled(onEquip);
    m_form.Check2A.setTicked(onEquip);
    secondCategory.setEnabled(onEquip);

    if (event > catalogue::row(Event::Cancel)) {
        firstCategory.setEnabled(true);
    } else {
        firstCategory.setEnabled(false);
        firstCategory.setSelectedRow(catalogue::row(Category::Cancel));
        secondCategory.setSelectedRow(catalogue::row(Category::Cancel));
    }

    m_form.List2A.setSelectedRow(event);
}

void EditingPanel::chooseCategory(ui::EditSet& set)
{
    int category = set.categoryPicker().selectedRow();
    if (const Refusal* refusal =
            findRefusal(set.number(), m_form.Combo2A.selectedRow(), category)) {
        if (refusal->warning == WarningTime::BeforeMove)
            showSettingsWarning(refusal->lines);
        // Runs the whole choice for the replacement row before it returns.
        category = catalogue::row(refusal->replacement);
        set.categoryPicker().setSelectedRow(category);
        if (refusal->warning == WarningTime::AfterMove)
            showSettingsWarning(refusal->lines);
    }
    applyCategory(set, category);
}

void EditingPanel::applyCategory(ui::EditSet& set, int categoryRow)
{
    const std::optional<EffectCode> offered = catalogue::effectCodeOf(categoryRow);
    for (EffectCode code : kResetOrder) {
        ui::ListControl& picker = set.picker(code);
        if (code == offered) {
            picker.setVisible(true);
            continue;
        }
        // A skill picker is empty only when no skill table was read, as in some tests.
        if (picker.rowCount() > kCancelRow)
            picker.setSelectedRow(kCancelRow);
        picker.setVisible(false);
    }

    set.categoryKeywords().setSelectedRow(categoryRow);

    const CategorySetup* setup = categorySetup(categoryRow);
    if (!setup) {
        // The cancel row hides the boxes only; labels and checkboxes stay as they were.
        set.leftValue().setVisible(false);
        set.rightValue().setVisible(false);
        return;
    }
    set.leftValue().setVisible(setup->leftBoxShown);
    set.rightValue().setVisible(setup->rightBoxShown);
    set.leftLabel().setCaption(setup->leftCaption);
    set.rightLabel().setCaption(setup->rightCaption);
    switch (setup->check) {
    case ShownCheck::None:
        set.directionCheck().setVisible(false);
        set.switchCheck().setVisible(false);
        break;
    case ShownCheck::Direction:
        showCheck(set.directionCheck(), set.switchCheck(), setup->checkCaption);
        break;
    case ShownCheck::Switch:
        showCheck(set.switchCheck(), set.directionCheck(), setup->checkCaption);
        break;
    }
}

// The HP and SP items take an amount, offered as 15 whatever the box held; the cancel row and
// the combined item take none, so the box goes away empty.
void EditingPanel::applyHealRule(ui::EditSet& set)
{
    const int item = set.picker(EffectCode::HL).selectedRow();
    const bool takesAmount =
        item == catalogue::row(HealItem::HP) || item == catalogue::row(HealItem::SP);
    set.leftValue().setVisible(takesAmount);
    set.leftValue().setText(takesAmount ? u"15"_s : QString());
}

void EditingPanel::showSettingsWarning(const QStringList& lines)
{
    m_messages.show({.prompt = ui::texts::joinLines(lines),
                     .title = u"設定警告"_s,
                     .icon = ui::MessageIcon::Exclamation});
}

} // namespace panel
