#pragma once

#include "catalogue/category.h"
#include "catalogue/effect_code.h"
#include "panel/catalogue_fill.h"
#include "panel/editing_panel.h"
#include "support/scripted_message_boxes.h"
#include "ui/dazezer_av.h"

#include <QStringList>

// The form as start-up leaves it (skill pickers read, catalogue filled) with the editing panel
// connected and the event picker usable, as after the first item choice.
struct PanelFixture {
    ui::DazezerAv form;
    ScriptedMessageBoxes messages;
    panel::EditingPanel panel{form, messages};

    PanelFixture()
    {
        // What the skill name table reader puts in: the cancel rows, then one row per record.
        for (int number : {1, 2}) {
            ui::EditSet& s = form.set(number);
            s.keywordList(catalogue::EffectCode::SKILL).addRow(QString());
            s.picker(catalogue::EffectCode::SKILL).addRow(QStringLiteral("取消"));
        }
        for (int number : {1, 2}) {
            ui::EditSet& s = form.set(number);
            s.keywordList(catalogue::EffectCode::SKILL).addRow(QStringLiteral("SK_FIRST"));
            s.picker(catalogue::EffectCode::SKILL).addRow(QStringLiteral("一の技"));
            s.keywordList(catalogue::EffectCode::SKILL).addRow(QStringLiteral("SK_SECOND"));
            s.picker(catalogue::EffectCode::SKILL).addRow(QStringLiteral("二の技"));
        }
        panel::fillCatalogue(form);
        form.Combo2A.setEnabled(true);
    }

    ui::EditSet& set(int number) { return form.set(number); }

    void chooseEvent(catalogue::Event event) { form.Combo2A.choose(catalogue::row(event)); }
    void chooseEvent(int event) { form.Combo2A.choose(event); }
    void chooseCategory(int number, int category) { set(number).categoryPicker().choose(category); }
    void chooseCategory(int number, catalogue::Category category)
    {
        chooseCategory(number, catalogue::row(category));
    }
    void choosePicker(int number, catalogue::EffectCode code, int row)
    {
        set(number).picker(code).choose(row);
    }

    // The suffixes of the set's shown effect pickers, in effect code order.
    QStringList shownPickers(int number)
    {
        QStringList shown;
        for (catalogue::EffectCode code : catalogue::kEffectCodes)
            if (set(number).picker(code).isVisible())
                shown.append(catalogue::effectCodeSuffix(code));
        return shown;
    }
};
