// The item file reader on any bytes: the kept lines and the three fields it takes from each.

#include "data/cp932.h"
#include "data/item_line.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = data::decodeCp932ForDisplay(QByteArrayView(data, qsizetype(size)));
    const QStringList lines = data::keptItemLines(text);

    qsizetype kept = 0;
    for (const QString& line : lines) {
        FUZZ_CHECK(!line.isEmpty());
        FUZZ_CHECK(line.at(0) != u'/');
        FUZZ_CHECK(!line.contains(u'\r'));
        kept += line.size();

        const std::optional<data::ItemLine> item = data::readItemLine(line);
        FUZZ_CHECK(item.has_value() == (line.count(u',') >= 2));
        if (!item)
            continue;
        FUZZ_CHECK(!item->id.contains(u','));
        FUZZ_CHECK(!item->name.contains(u','));
        FUZZ_CHECK(line.contains(item->id) && line.contains(item->name));
        // A quoted name loses its quotes; an unquoted one cannot start with one.
        FUZZ_CHECK(!item->name.startsWith(u'"'));
    }
    // Lines are cut out of the text, never made up.
    FUZZ_CHECK(kept <= text.size());
    return 0;
}
