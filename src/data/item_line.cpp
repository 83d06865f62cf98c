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
    // Only the second and third fields are wanted: found by their commas rather than by
    // splitting every field of the line out.
    const qsizetype first = line.indexOf(u',');
    const qsizetype second = first < 0 ? -1 : line.indexOf(u',', first + 1);
    if (second < 0)
        return std::nullopt;
    const qsizetype third = line.indexOf(u',', second + 1);
    const qsizetype nameEnd = third < 0 ? line.size() : third;
    return ItemLine{line.mid(first + 1, second - first - 1),
                    itemName(line.mid(second + 1, nameEnd - second - 1))};
}

} // namespace data
