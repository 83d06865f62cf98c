/*
 * Asks for an item and takes the user to it. The dialog only turns the typed text into a row of
 * the item list; openGoToItem() does the moving once the dialog is accepted, and picks the widget
 * that gets the keyboard from what document::goToItem() reports.
 */
#include "qtui/go_to_item_dialog.h"

#include "document/item_lookup.h"
#include "qtui/go_dialog_layout.h"
#include "qtui/qt_message_boxes.h"
#include "qtui/scintilla_original_area.h"
#include "ui/dazezer_av.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStringListModel>

#include <memory>

using namespace Qt::StringLiterals;

namespace qtui {

GoToItemDialog::GoToItemDialog(const ui::DazezerAv& form, ui::MessageBoxes& messages,
                               QWidget* parent)
    : QDialog(parent), m_form(form), m_messages(messages)
{
    setObjectName(u"goToItemDialog"_s);
    setWindowTitle(u"アイテムへ移動"_s);
    m_typed = new QLineEdit(this);
    m_typed->setObjectName(u"item"_s);
    // The rows as "501 赤ポーション": what is typed is looked for anywhere in them, so an id and
    // a part of a name both find the item.
    auto* completer = new QCompleter(new QStringListModel(document::itemChoices(form), this), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(12);
    m_typed->setCompleter(completer);
    layOutGoDialog(*this, u"アイテムの番号か名前(&N)"_s, m_typed);
    m_typed->setMinimumWidth(m_typed->fontMetrics().horizontalAdvance(u'M') * 28);
    m_typed->setFocus();
}

// Closes only once the text gives a row, so itemRow() is not negative when accepted is emitted.
// Otherwise the text stays selected, ready to be typed over.
void GoToItemDialog::accept()
{
    m_row = document::itemRowFor(m_form, m_typed->text());
    if (m_row < 0) {
        document::tellNoSuchItem(m_messages, m_typed->text());
        m_typed->setFocus();
        m_typed->selectAll();
        return;
    }
    QDialog::accept();
}

void openGoToItem(QWidget* window, ui::DazezerAv& form, ScintillaOriginalArea& area,
                  QWidget* itemList)
{
    // The dialog keeps only a reference to these, and open() returns at once; the copy in the
    // lambda below keeps them alive as long as the connection. The form, area and item list are
    // not held that way and must outlive the dialog.
    auto messages = std::make_shared<QtMessageBoxes>(window);
    auto* dialog = new GoToItemDialog(form, *messages, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, window,
                     [dialog, messages, &form, &area, itemList] {
                         switch (document::goToItem(form, area, *messages, dialog->itemRow())) {
                         case document::GoneToItem::Located:
                             area.setFocus();
                             break;
                         case document::GoneToItem::PickedWithoutBlock:
                             itemList->setFocus(Qt::OtherFocusReason);
                             break;
                         // No focus is set here.
                         case document::GoneToItem::Nothing:
                             break;
                         }
                     });
    dialog->open();
}

} // namespace qtui
