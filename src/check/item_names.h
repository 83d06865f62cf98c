#pragma once

#include "data/item_line.h"

#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <span>

namespace check {

// The item a header names, and the item file it comes from.
struct ItemSource {
    QString name;
    QString file;
    friend bool operator==(const ItemSource&, const ItemSource&) = default;
};

// The items of the item files by their headers, as the check knows them: "ITEM 501" names the
// item of id 501 too. Built once from what start-up read; asking touches nothing and may run on
// any thread.
class ItemNames {
public:
    // Adds one item file's items, in the order start-up reads the files; `file` is its name
    // ("item_consume_db.txt").
    void addFile(const QString& file, std::span<const data::ItemLine> items);

    // Every item with the header `header` ("item 1101" as the text has it), in the order of the
    // files and their lines.
    QList<ItemSource> find(QByteArrayView header) const;

    // What a tip on the header shows: one line for each item, its name and its file, or that
    // no item file has it.
    QString tipText(QByteArrayView header) const;

private:
    QHash<QString, QList<ItemSource>> m_items;
};

} // namespace check
