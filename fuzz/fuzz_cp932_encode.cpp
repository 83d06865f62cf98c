// Any text, as UTF-16 and as UTF-8, encoded: both encoders agree on the bytes and on the first
// character they could not write, and what they write decodes and encodes back to itself.

#include "data/cp932.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

namespace {

void checkEncoded(const data::Cp932Encoded& encoded)
{
    FUZZ_CHECK(encoded.unencodable >= 0);
    FUZZ_CHECK((encoded.unencodable == 0) == encoded.firstCharacter.isEmpty());
    FUZZ_CHECK((encoded.unencodable == 0) == (encoded.firstLine == 0));
    FUZZ_CHECK((encoded.unencodable == 0) == (encoded.firstColumn == 0));

    const data::Cp932Encoded again = data::encodeCp932(data::decodeCp932(encoded.bytes));
    FUZZ_CHECK(again.unencodable == 0);
    FUZZ_CHECK(again.bytes == encoded.bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(data[2 * i] | data[2 * i + 1] << 8));
    const data::Cp932Encoded encoded = data::encodeCp932(text);
    checkEncoded(encoded);
    FUZZ_CHECK(encoded.bytes.size() <= 2 * text.size());

    // Lone surrogates have no UTF-8 form; for all other text the UTF-8 encoder must agree.
    if (text.isValidUtf16()) {
        const data::Cp932Encoded fromUtf8 = data::encodeCp932FromUtf8(text.toUtf8());
        FUZZ_CHECK(fromUtf8.bytes == encoded.bytes);
        FUZZ_CHECK(fromUtf8.unencodable == encoded.unencodable);
        FUZZ_CHECK(fromUtf8.firstLine == encoded.firstLine);
        FUZZ_CHECK(fromUtf8.firstColumn == encoded.firstColumn);
        FUZZ_CHECK(fromUtf8.firstCharacter == encoded.firstCharacter);
    }

    // The same bytes taken as UTF-8, broken sequences and all.
    checkEncoded(data::encodeCp932FromUtf8(QByteArrayView(data, qsizetype(size))));
    return 0;
}
