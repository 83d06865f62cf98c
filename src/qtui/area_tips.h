#pragma once

#include "check/item_names.h"
#include "check/script_reader.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <optional>

namespace ui {
class DazezerAv;
} // namespace ui

namespace qtui {

class ScintillaOriginalArea;
class TextCheck;

// The tips of the original area. Where the mouse rests: on what a finding shown in the text
// names, its message; on an item header's line ("item 1101"), the item's name and the item
// file it comes from, or that no item file has it. At the caret, the same by a key. A tip only
// tells; nothing in the text or the caret changes.
class AreaTips : public QObject {
    Q_OBJECT

public:
    // How long the mouse rests before its tip is shown.
    static constexpr int kRestMs = 500;

    // The items are those of the form's item list (List1, List1A).
    AreaTips(ScintillaOriginalArea& area, const TextCheck& check, const ui::DazezerAv& form,
             QObject* parent = nullptr);

    // How many rows the item list has after each item file (data::kItemFiles), as start-up
    // read them.
    void setItemFileEnds(const QList<qsizetype>& ends);
    // Where the script's state at a line's start (from 0) is known without reading the text
    // from its start, as the colours know it.
    void setLineStates(std::function<check::LineState(long line)> stateBefore);

    // The tip for the byte at `position` of the text as it stands: the messages of the findings
    // shown there, then the item of its line when the line is an item header; empty for none.
    QString tipAt(qsizetype position) const;
    // Shows the tip of the caret's place beside the caret; whether there was one.
    bool showAtCaret();

private:
    void show(const QString& tip, QPoint inViewport);
    QString itemTip(long line) const;
    const check::ItemNames& items() const;

    ScintillaOriginalArea& m_area;
    const TextCheck& m_check;
    const ui::DazezerAv& m_form;
    QList<qsizetype> m_itemFileEnds;
    // Made from the item list when the first tip asks, so that start-up holds the items once.
    mutable std::optional<check::ItemNames> m_items;
    std::function<check::LineState(long line)> m_stateBefore;
    const check::ScriptReader m_reader;
};

} // namespace qtui
