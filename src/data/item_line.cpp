#include "data/item_line.h"

namespace data {

namespace {

QString itemName(const QString& field)
{
    if (!field.startsWith(u'"'))
        return field;
    const qsizetype close = field.indexOf(u'"', 1);
    return close < 0 ? field.mid(1) : field.mid(1, close - 1);
}

} // namespace

QStringList keptItemLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const auto keep = [&](qsizetype end) {
        if (end > start && text.at(start) != u'/')
            lines.append(text.mid(start, end - start));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\r')
            continue;
        keep(i);
        if (i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    keep(text.size());
    return lines;
}

std::optional<ItemLine> readItemLine(const QString& line)
{
    const QStringList fields = line.split(u',');
    if (fields.size() < 3)
        return std::nullopt;
    return ItemLine{fields[1], itemName(fields[2])};
}

} // namespace data
