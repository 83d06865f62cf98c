/*
 * Creates the controls of one set, names them from the set's tag and puts them in their opening
 * state. The set owns them through unique_ptr; controls() lends them out as plain pointers, which
 * DazezerAv enters in its table by name.
 */
#include "ui/edit_set.h"

#include "ui/texts.h"

using namespace Qt::StringLiterals;

namespace ui {

using catalogue::EffectCode;

EditSet::EditSet(int number) : m_number(number)
{
    const QString t = tag();
    m_categoryPicker = std::make_unique<ListControl>(u"Combo"_s + t + u"_SEL"_s);
    m_categoryKeywords = std::make_unique<ListControl>(u"List"_s + t + u"_SEL"_s);
    // Each effect code gets a picker and a keyword list at the same index. For set 2 and the
    // suffix "SKILL" the picker is named "Combo2B_SKILL".
    for (EffectCode code : catalogue::kEffectCodes) {
        const QString suffix = catalogue::effectCodeSuffix(code);
        m_pickers[index(code)] = std::make_unique<ListControl>(u"Combo"_s + t + u'_' + suffix);
        m_keywordLists[index(code)] = std::make_unique<ListControl>(u"List"_s + t + u'_' + suffix);
    }
    m_leftValue = std::make_unique<TextBox>(u"Text"_s + t + u"_1"_s, kValueBoxMaxLength);
    m_rightValue = std::make_unique<TextBox>(u"Text"_s + t + u"_2"_s, kValueBoxMaxLength);
    // Both labels start with the caption for a box not in use, matching the value boxes hidden
    // below.
    m_leftLabel = std::make_unique<Label>(u"Label"_s + t + u"_1"_s, texts::noSettingArea());
    m_rightLabel = std::make_unique<Label>(u"Label"_s + t + u"_2"_s, texts::noSettingArea());
    m_directionCheck = std::make_unique<CheckBox>(u"Check"_s + t + u"_1"_s);
    m_switchCheck = std::make_unique<CheckBox>(u"Check"_s + t + u"_2"_s);

    // The state the window opens with: the category picker locked, effect pickers and value
    // boxes hidden, both checkboxes hidden and ticked.
    m_categoryPicker->setEnabled(false);
    for (auto& picker : m_pickers)
        picker->setVisible(false);
    m_leftValue->setVisible(false);
    m_rightValue->setVisible(false);
    for (CheckBox* check : {m_directionCheck.get(), m_switchCheck.get()}) {
        check->setVisible(false);
        check->setTicked(true);
    }
}

EditSet::~EditSet() = default;

QString EditSet::tag(int number)
{
    // Every number other than 1 gives "2B", the same split as DazezerAv::set().
    return number == 1 ? u"2A"_s : u"2B"_s;
}

// The pointers stay valid only while this set lives; the caller must not delete them.
std::vector<Control*> EditSet::controls() const
{
    std::vector<Control*> all{m_categoryPicker.get(), m_categoryKeywords.get()};
    for (const auto& picker : m_pickers)
        all.push_back(picker.get());
    for (const auto& list : m_keywordLists)
        all.push_back(list.get());
    all.insert(all.end(), {m_leftValue.get(), m_rightValue.get(), m_leftLabel.get(),
                           m_rightLabel.get(), m_directionCheck.get(), m_switchCheck.get()});
    return all;
}

} // namespace ui
