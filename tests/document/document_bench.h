#pragma once

#include "catalogue/category.h"
#include "document/document_operations.h"
#include "panel/catalogue_fill.h"
#include "panel/editing_panel.h"
#include "script/generator.h"
#include "support/memory_clipboard.h"
#include "support/memory_original_area.h"
#include "support/scripted_message_boxes.h"
#include "ui/dazezer_av.h"

// The form wired as main() wires it, over a memory original area, after a start-up that read
// three items: rows 0 "item 100", 1 "item 1001", 2 "item 555".
class DocumentBench {
public:
    enum ItemRow { Item100 = 0, Item1001 = 1, Item555 = 2 };

    explicit DocumentBench(const QString& database = QString())
    {
        const QStringList names{QStringLiteral("回復薬"), QStringLiteral("鉄の剣"),
                                QStringLiteral("\"古い盾\"")};
        const QStringList ids{QStringLiteral("100"), QStringLiteral("1001"), QStringLiteral("555")};
        for (int i = 0; i < ids.size(); ++i) {
            form.List1A.addRow(names[i]);
            form.List1B.addRow(QStringLiteral("item ") + ids[i]);
            form.List1.addRow(ids[i]);
        }
        panel::fillCatalogue(form);
        area.load(database);
    }

    // What the user does: a pick in the item list.
    void pick(int row) { form.List1A.choose(row); }

    // A complete edit: attack event, set 1 raising STR by 5.
    void chooseCompleteEdit()
    {
        form.Combo2A.choose(catalogue::row(catalogue::Event::OnAttack));
        ui::EditSet& set = form.set(1);
        set.categoryPicker().choose(catalogue::row(catalogue::Category::ExtParam));
        set.picker(catalogue::EffectCode::EP).choose(1);
        set.leftValue().setText(QStringLiteral("5"));
    }

    ui::DazezerAv form;
    MemoryOriginalArea area;
    MemoryClipboard clipboard;
    ScriptedMessageBoxes messages;
    panel::EditingPanel panel{form, messages};
    script::Generator generator{form, messages};
    document::DocumentOperations operations{form, area, clipboard, messages, generator};
};
