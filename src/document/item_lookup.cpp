#include "document/item_lookup.h"

#include "ui/dazezer_av.h"
#include "ui/message_boxes.h"
#include "ui/original_area.h"
#include "ui/texts.h"

using namespace Qt::StringLiterals;

namespace document {

namespace {

const QString kTitle = u"アイテム確認"_s;

int firstRow(const QStringList& rows, QStringView text)
{
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (QStringView(rows[i]).compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

} // namespace

QStringList itemChoices(const ui::DazezerAv& form)
{
    const QStringList& ids = form.List1.rows();
    const QStringList& names = form.List1A.rows();
    QStringList choices;
    choices.reserve(ids.size());
    for (qsizetype i = 0; i < ids.size(); ++i)
        choices.append(ids[i] + u' ' + names.value(i));
    return choices;
}

int itemRowFor(const ui::DazezerAv& form, QStringView typed)
{
    const QStringView text = typed.trimmed();
    if (text.isEmpty())
        return -1;
    for (const QStringList* rows : {&form.List1.rows(), &form.List1B.rows(), &form.List1A.rows()})
        if (const int row = firstRow(*rows, text); row >= 0)
            return row;
    // A completion taken as it was offered: the id, then that row's own name.
    const qsizetype space = text.indexOf(u' ');
    if (space > 0) {
        const QStringList& ids = form.List1.rows();
        const QStringView id = text.first(space);
        for (qsizetype i = 0; i < ids.size(); ++i)
            if (ids[i] == id && form.List1A.row(int(i)) == text.sliced(space + 1))
                return int(i);
    }
    return -1;
}

GoneToItem goToItem(ui::DazezerAv& form, const ui::OriginalArea& area, ui::MessageBoxes& messages,
                    int row)
{
    if (row < 0 || row >= form.List1A.rowCount())
        return GoneToItem::Nothing;
    if (area.findWholeWord(form.List1B.row(row)).isValid()) {
        // Chosen as by the user, so that a row already picked locates its header again.
        form.List1A.choose(row);
        return GoneToItem::Located;
    }
    const ui::MessageAnswer answer = messages.show({
        .prompt = ui::texts::joinLines({
            u"アイテム %1（%2）のブロックはオリジナルエリアにありません"_s.arg(
                form.List1.row(row), form.List1A.row(row)),
            u"アイテム一覧でこのアイテムを選択しますか？"_s,
            u"選択すると、編集設定からこのアイテムのブロックを追加出来ます"_s,
        }),
        .title = kTitle,
        .icon = ui::MessageIcon::Question,
        .buttons = ui::MessageButtons::YesNo,
        .defaultAnswer = ui::MessageAnswer::Yes,
    });
    if (answer != ui::MessageAnswer::Yes)
        return GoneToItem::Nothing;
    form.List1A.choose(row);
    return GoneToItem::PickedWithoutBlock;
}

void tellNoSuchItem(ui::MessageBoxes& messages, const QString& typed)
{
    messages.show({
        .prompt = ui::texts::joinLines({
            u"「%1」というアイテムはアイテムファイルにありません"_s.arg(typed.trimmed()),
            u"アイテムの番号か名前を入力して下さい"_s,
        }),
        .title = kTitle,
        .icon = ui::MessageIcon::Exclamation,
    });
}

} // namespace document
