#include "document/document_operations.h"

#include "script/generator.h"
#include "ui/clipboard.h"
#include "ui/dazezer_av.h"
#include "ui/message_boxes.h"
#include "ui/original_area.h"

using namespace Qt::StringLiterals;

namespace document {

namespace {

ui::Message alreadyPresentMessage()
{
    return {
        .prompt = ui::texts::joinLines({
            u"現在設定されているアイテムデータが既に存在している為、このアイテムは追加出来ません"_s,
            u"追加や編集を行いたい場合はテストエリアへ一時的にデータ作成し"_s,
            u"そのデータをコピー＆ペーストにて貼り付けて下さい"_s,
        }),
        .title = {}, // none of its own: the box shows the application title
        .icon = ui::MessageIcon::Information,
    };
}

ui::Message appendQuestion()
{
    return {
        .prompt = ui::texts::joinLines({
            u"最終行が空白行ではない場合、データ直後に挿入されてしまうので注意して下さい"_s,
            u"最終行とその前の行が空白行であると綺麗な形の並びになります"_s,
        }),
        .title = u"現在の編集内容を新たに追加しますか？"_s,
        .icon = ui::MessageIcon::Information,
        .buttons = ui::MessageButtons::YesNo,
        .defaultAnswer = ui::MessageAnswer::Yes,
    };
}

} // namespace

DocumentOperations::DocumentOperations(ui::DazezerAv& form, ui::OriginalArea& area,
                                       ui::Clipboard& clipboard, ui::MessageBoxes& messages,
                                       script::Generator& generator, QObject* parent)
    : QObject(parent), m_form(form), m_area(area), m_clipboard(clipboard), m_messages(messages),
      m_generator(generator),
      // The database is usually loaded before the operations are wired; that load was the
      // area's last change, so its length is what the first change would have recorded.
      m_storedTextLength(area.length())
{
    connect(&form.List1A, &ui::ListControl::clicked, this, &DocumentOperations::pickItem);
    connect(&form.List1B, &ui::ListControl::clicked, this, &DocumentOperations::locate);
    connect(&area, &ui::OriginalArea::textChanged, this,
            [this] { m_storedTextLength = m_area.length(); });
    connect(&form.Command1, &ui::CommandButton::clicked, this, &DocumentOperations::append);
    connect(&form.Command3, &ui::CommandButton::clicked, this, &DocumentOperations::clearTestArea);
    connect(&form.Command4, &ui::CommandButton::clicked, this, &DocumentOperations::copyTestArea);
}

void DocumentOperations::pickItem()
{
    const int row = m_form.List1A.selectedRow();
    if (row >= 0)
        m_form.Combo2A.setEnabled(true);
    // Picking the row that is already picked sets no new row in List1B, so its Click would not
    // run; the user has likely moved the selection since and wants the header shown again.
    if (row >= 0 && m_form.List1B.selectedRow() == row)
        locate();
    else
        m_form.List1B.setSelectedRow(row);
    m_form.List1.setSelectedRow(row);
}

void DocumentOperations::locate()
{
    const QString header = m_form.List1B.currentText();
    const ui::TextRange match = header.isEmpty() ? ui::TextRange{} : m_area.findWholeWord(header);
    if (match.isValid()) {
        m_form.Label1A.setCaption(QString::number(match.start) + u'-' + QString::number(match.end) +
                                  u"文字目"_s);
        m_area.setSelection(match.start, match.end - match.start);
    } else {
        m_form.Label1A.setCaption(u"該当なし。"_s);
        caretToEnd();
    }
    // The focus stays where the pick was made. In the original area, with the header selected,
    // the next letter typed to jump in the list would replace the header in the database.
}

void DocumentOperations::append()
{
    // The whole selection, however long, against the picked item's header: an unchanged
    // selection of the located header means the item's block is already there.
    if (m_area.selectedText() == m_form.List1B.currentText()) {
        m_messages.show(alreadyPresentMessage());
        keysToItemList();
        return;
    }
    int appendedFrom = -1;
    if (m_messages.show(appendQuestion()) == ui::MessageAnswer::Yes) {
        const bool written = m_generator.generate();
        // After a refusal the test area still holds whatever it held before (an older block, the
        // user's own typing); that must not go into the database under the refusal message.
        if (written) {
            appendedFrom = m_storedTextLength;
            m_area.append(m_form.Text1TEST.text());
        }
    }
    // The block just added stays marked, so that the user sees what went in and where.
    if (appendedFrom >= 0 && m_storedTextLength > appendedFrom)
        m_area.setSelection(appendedFrom, m_storedTextLength - appendedFrom);
    else
        caretToEnd();
    keysToItemList();
}

// The keys go back to the item list, as after a pick: with the keyboard in the original area,
// the next item name typed to find it in the list would go into the database, over the
// selection.
void DocumentOperations::keysToItemList()
{
    m_form.List1A.setFocus();
}

void DocumentOperations::clearTestArea()
{
    m_form.Text1TEST.setText(QString());
}

void DocumentOperations::copyTestArea()
{
    m_clipboard.setText(m_form.Text1TEST.text());
}

void DocumentOperations::caretToEnd()
{
    m_area.setSelection(m_storedTextLength, 0);
}

} // namespace document
