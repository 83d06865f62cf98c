// The skill name table's field reader on any bytes, taking the fields three at a time as the
// table reader does.

#include "data/cp932.h"
#include "data/skill_field_reader.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = data::decodeCp932ForDisplay(QByteArrayView(data, qsizetype(size)));
    data::SkillFieldReader reader(text);

    // Every field but a last empty one after a comma steps over at least one character, so a
    // reader that reads more fields than that is going round in circles.
    qsizetype fields = 0;
    while (!reader.atEnd()) {
        for (int i = 0; i < 3; ++i) {
            const std::optional<QString> field = reader.next();
            if (!field)
                break;
            FUZZ_CHECK(field->size() <= text.size());
            ++fields;
            FUZZ_CHECK(fields <= text.size() + 1);
        }
    }
    FUZZ_CHECK(reader.atEnd());
    FUZZ_CHECK(!reader.next().has_value());
    return 0;
}
