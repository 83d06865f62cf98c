// The item file reader on any bytes, read in two pieces split anywhere: the kept lines and the
// two fields it takes from each are those of the plain reading of the whole decoded text.

#include "data/cp932.h"
#include "data/item_line.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const qsizetype split = size == 0 ? 0 : qsizetype(data[0] % (size + 1));
    data::ItemLineReader reader;
    QList<std::optional<data::ItemLine>> lines;
    reader.read(bytes.first(split), false, lines);
    reader.read(bytes.sliced(split), true, lines);

    // The same lines the plain way: every CR LF or lone CR ends one, and comments and empty
    // lines are dropped; every comma separates.
    const QString text = data::decodeCp932ForDisplay(bytes);
    QStringList expected = QString(text).replace(u"\r\n"_s, u"\r"_s).split(u'\r');
    expected.removeIf([](const QString& line) { return line.isEmpty() || line.at(0) == u'/'; });
    FUZZ_CHECK(lines.size() == expected.size());

    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = expected[i].split(u',');
        FUZZ_CHECK(lines[i].has_value() == (fields.size() >= 3));
        if (!lines[i])
            continue;
        FUZZ_CHECK(lines[i]->id == fields[1]);
        // A quoted name is the second piece of field 2 split at every double quote.
        const QStringList pieces = fields[2].split(u'"');
        FUZZ_CHECK(lines[i]->name == (fields[2].startsWith(u'"') ? pieces[1] : fields[2]));
    }
    return 0;
}
