/*
 * Finds the items that a script's item header names. Each item file is gathered under case-folded
 * headers, a question is folded the same way, and a tip is written from what that lookup finds.
 */
#include "check/item_names.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace check {

namespace {

// A header with its letters folded, as the check compares them: "ITEM 501" is "item 501".
QString keyOf(const QString& header)
{
    return header.toCaseFolded();
}

} // namespace

void ItemNames::addFile(const QString& file, std::span<const data::ItemLine> items)
{
    // Items sharing an id are all kept, in call order: `item 501` in two files gives two entries.
    for (const data::ItemLine& item : items)
        m_items[keyOf(u"item "_s + item.id)].append({item.name, file});
}

QList<ItemSource> ItemNames::find(QByteArrayView header) const
{
    return m_items.value(keyOf(QString::fromUtf8(header)));
}

QString ItemNames::tipText(QByteArrayView header) const
{
    const QList<ItemSource> found = find(header);
    if (found.isEmpty())
        return u"%1 はアイテムファイルにありません"_s.arg(QString::fromUtf8(header));
    QStringList lines;
    for (const ItemSource& item : found)
        lines.append(u"%1 (%2)"_s.arg(item.name, item.file));
    return lines.join(u'\n');
}

} // namespace check
