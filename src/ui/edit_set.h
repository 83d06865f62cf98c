#pragma once

#include "catalogue/effect_code.h"
#include "ui/check_box.h"
#include "ui/label.h"
#include "ui/list_control.h"
#include "ui/text_box.h"

#include <array>
#include <memory>
#include <vector>

namespace ui {

// The controls of one set of the editing panel: the "2A" controls for set 1, the "2B" ones for
// set 2. Whatever acts on a set is written once, over this view.
class EditSet {
public:
    // number: 1 or 2.
    explicit EditSet(int number);
    ~EditSet();

    int number() const { return m_number; }
    // "2A" or "2B": the part of the window names that tells the sets apart.
    QString tag() const { return tag(m_number); }
    static QString tag(int number);

    ListControl& categoryPicker() { return *m_categoryPicker; }     // Combo2A_SEL
    ListControl& categoryKeywords() { return *m_categoryKeywords; } // List2A_SEL
    ListControl& picker(catalogue::EffectCode code) { return *m_pickers[index(code)]; }
    ListControl& keywordList(catalogue::EffectCode code) { return *m_keywordLists[index(code)]; }
    TextBox& leftValue() { return *m_leftValue; }            // Text2A_1
    TextBox& rightValue() { return *m_rightValue; }          // Text2A_2
    Label& leftLabel() { return *m_leftLabel; }              // Label2A_1
    Label& rightLabel() { return *m_rightLabel; }            // Label2A_2
    CheckBox& directionCheck() { return *m_directionCheck; } // Check2A_1
    CheckBox& switchCheck() { return *m_switchCheck; }       // Check2A_2

    const ListControl& categoryPicker() const { return *m_categoryPicker; }
    const ListControl& categoryKeywords() const { return *m_categoryKeywords; }
    const ListControl& picker(catalogue::EffectCode code) const { return *m_pickers[index(code)]; }
    const ListControl& keywordList(catalogue::EffectCode code) const
    {
        return *m_keywordLists[index(code)];
    }
    const TextBox& leftValue() const { return *m_leftValue; }
    const TextBox& rightValue() const { return *m_rightValue; }
    const Label& leftLabel() const { return *m_leftLabel; }
    const Label& rightLabel() const { return *m_rightLabel; }
    const CheckBox& directionCheck() const { return *m_directionCheck; }
    const CheckBox& switchCheck() const { return *m_switchCheck; }

    // Every control of the set, for look-up by window name.
    std::vector<Control*> controls() const;

private:
    int m_number;
    std::unique_ptr<ListControl> m_categoryPicker;
    std::unique_ptr<ListControl> m_categoryKeywords;
    std::array<std::unique_ptr<ListControl>, catalogue::kEffectCodeCount> m_pickers;
    std::array<std::unique_ptr<ListControl>, catalogue::kEffectCodeCount> m_keywordLists;
    std::unique_ptr<TextBox> m_leftValue;
    std::unique_ptr<TextBox> m_rightValue;
    std::unique_ptr<Label> m_leftLabel;
    std::unique_ptr<Label> m_rightLabel;
    std::unique_ptr<CheckBox> m_directionCheck;
    std::unique_ptr<CheckBox> m_switchCheck;
};

} // namespace ui
