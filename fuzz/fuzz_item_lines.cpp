// The item file reader on any bytes: the kept lines and the three fields it takes from each.

#include "data/cp932.h"
#include "data/item_line.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = data::decodeCp932ForDisplay(QByteArrayView(data, qsizetype(size)));
    const QStringList lines = data::keptItemLines(text);

    // The same lines the plain way: every CR LF or lone CR ends one, and comments and empty
    // lines are dropped.
    QStringList expected = QString(text).replace(u"\r\n"_s, u"\r"_s).split(u'\r');
    expected.removeIf([](const QString& line) { return line.isEmpty() || line.at(0) == u'/'; });
    FUZZ_CHECK(lines == expected);

    for (const QString& line : lines) {
        const std::optional<data::ItemLine> item = data::readItemLine(line);
        FUZZ_CHECK(item.has_value() == (line.count(u',') >= 2));
        if (!item)
            continue;
        const QStringList fields = line.split(u',');
        FUZZ_CHECK(item->id == fields[1]);
        // A quoted name is the second piece of field 2 split at every double quote.
        const QStringList pieces = fields[2].split(u'"');
        FUZZ_CHECK(item->name == (fields[2].startsWith(u'"') ? pieces[1] : fields[2]));
    }
    return 0;
}
