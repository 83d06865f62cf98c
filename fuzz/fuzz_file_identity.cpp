// The reader of a serialized file identity on any bytes: the journal keeps these bytes on disk,
// where anything may happen to them.

#include "data/file_identity.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const std::optional<data::FileIdentity> identity = data::FileIdentity::fromSerialized(bytes);
    // Whatever is read back writes the very same bytes: no two inputs mean one identity.
    if (identity)
        FUZZ_CHECK(identity->serialized() == bytes);
    return 0;
}
