// Whatever bytes the script database holds, decoding and encoding again gives them back, in the
// QString and in the UTF-8 form, and decoding in two pieces gives what decoding in one does.

#include "data/cp932.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));

    const QString text = data::decodeCp932(bytes);
    FUZZ_CHECK(text.size() <= bytes.size());
    const data::Cp932Encoded encoded = data::encodeCp932(text);
    FUZZ_CHECK(encoded.unencodable == 0);
    FUZZ_CHECK(encoded.bytes == bytes);

    QByteArray utf8;
    FUZZ_CHECK(data::decodeCp932ToUtf8(bytes, utf8) == bytes.size());
    FUZZ_CHECK(utf8 == text.toUtf8());
    const data::Cp932Encoded fromUtf8 = data::encodeCp932FromUtf8(utf8);
    FUZZ_CHECK(fromUtf8.unencodable == 0);
    FUZZ_CHECK(fromUtf8.bytes == bytes);

    // The first byte chooses where the first piece ends.
    const qsizetype cut = size == 0 ? 0 : qsizetype(data[0]) % (bytes.size() + 1);
    QByteArray pieces;
    const qsizetype taken = data::decodeCp932ToUtf8(bytes.first(cut), pieces, false);
    FUZZ_CHECK(taken <= cut && taken >= cut - 1);
    FUZZ_CHECK(data::decodeCp932ToUtf8(bytes.sliced(taken), pieces) == bytes.size() - taken);
    FUZZ_CHECK(pieces == utf8);

    // Names that are only shown keep no byte as a kept-byte character.
    const QString shown = data::decodeCp932ForDisplay(bytes);
    for (QChar c : shown) {
        FUZZ_CHECK(c.unicode() < data::kKeptByteBase + data::kFirstKeptByte ||
                   c.unicode() > data::kKeptByteBase + data::kLastKeptByte);
    }
    return 0;
}
