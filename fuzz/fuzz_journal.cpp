// The recovery journal's reader on any bytes: it ends, offers only a text that its valid records
// make, and reads that valid prefix alone back to the same text.

#include "data/journal_format.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const data::RecoveredJournal recovered = data::readJournal(bytes);
    if (!recovered.hasText()) {
        FUZZ_CHECK(recovered.text.isEmpty());
        return 0;
    }
    FUZZ_CHECK(recovered.validSize > 0 && recovered.validSize <= bytes.size());
    FUZZ_CHECK((recovered.state == data::RecoveredJournal::State::Complete) ==
               (recovered.validSize == bytes.size()));
    // Every byte of the text comes from the journal: a base byte decodes to at most three of
    // UTF-8, an inserted byte is itself.
    FUZZ_CHECK(recovered.text.size() <= 3 * recovered.validSize);

    const data::RecoveredJournal prefix = data::readJournal(bytes.first(recovered.validSize));
    FUZZ_CHECK(prefix.state == data::RecoveredJournal::State::Complete);
    FUZZ_CHECK(prefix.text == recovered.text);
    FUZZ_CHECK(prefix.edits == recovered.edits);
    FUZZ_CHECK(prefix.database == recovered.database);
    return 0;
}
