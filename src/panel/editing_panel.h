#pragma once

#include <QObject>
#include <QStringList>

namespace ui {
class DazezerAv;
class EditSet;
class ListControl;
class MessageBoxes;
} // namespace ui

namespace panel {

// The logic of the editing panel, as handlers of the Clicks of its pickers and keyword lists:
// the event choice (Combo2A), the category choice of each set (Combo2A_SEL, Combo2B_SEL), the
// twenty effect pickers and the 23 keyword lists. Everything it decides is left in the
// controls; it keeps no state of its own.
class EditingPanel : public QObject {
    Q_OBJECT

public:
    EditingPanel(ui::DazezerAv& form, ui::MessageBoxes& messages, QObject* parent = nullptr);

private:
    void chooseEvent();
    void chooseCategory(ui::EditSet& set);
    void applyCategory(ui::EditSet& set, int categoryRow);
    void applyHealRule(ui::EditSet& set);
    void connectPair(ui::ListControl& picker, ui::ListControl& keywords);
    void showSettingsWarning(const QStringList& lines);

    ui::DazezerAv& m_form;
    ui::MessageBoxes& m_messages;
};

} // namespace panel
