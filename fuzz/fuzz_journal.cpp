// The recovery journal's reader, two ways. On any bytes: it ends, offers only a text that its
// valid records make, and reads that valid prefix alone back to the same text and saves. And on
// a journal whose records the input spells (each given a valid checksum, so that the edits and
// saves themselves are what varies): the text it rebuilds is the one a plain model of the edits
// gives, and the saves those the model recorded between them.

#include "data/cp932.h"
#include "data/journal_format.h"
#include "fuzz_check.h"

#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

void readsAnyBytes(QByteArrayView bytes)
{
    const data::RecoveredJournal recovered = data::readJournal(bytes);
    if (!recovered.hasText()) {
        FUZZ_CHECK(recovered.text.isEmpty());
        return;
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
    FUZZ_CHECK(prefix.saves == recovered.saves);
    // Only the second version records saves, each of no more edits than the journal holds.
    FUZZ_CHECK(recovered.version >= 2 || recovered.saves.isEmpty());
    for (const data::journal::SaveNote& save : recovered.saves)
        FUZZ_CHECK(!save.hash.isEmpty() &&
                   (save.editsBefore == data::journal::SaveNote::kBeforeBase ||
                    save.editsBefore <= quint64(recovered.edits)));
}

// The input as a base (its first byte gives the length) in code page 932, then edits of three
// bytes each: the kind and position (one byte, scaled to the text), a length or a byte to insert.
// A kind of 2 modulo 8 is a save instead: of the edits so far or of a text before the base, in
// place or not, its hashes made of the other two bytes.
void rebuildsSpelledEdits(QByteArrayView input)
{
    if (input.isEmpty())
        return;
    const qsizetype baseSize = qMin<qsizetype>(uchar(input[0]), input.size() - 1);
    const QByteArrayView base = input.sliced(1, baseSize);
    QByteArray journal = data::journal::fileHeader() +
                         data::journal::databaseRecord(QStringLiteral("/d/special_db.txt")) +
                         data::journal::record(data::journal::RecordType::Identity, {}) +
                         data::journal::record(data::journal::RecordType::BaseCp932, base);
    QByteArray model;
    data::decodeCp932ToUtf8(base, model);
    qsizetype edits = 0;
    QList<data::journal::SaveNote> saves;
    for (qsizetype at = 1 + baseSize; at + 3 <= input.size(); at += 3) {
        const uchar kind = uchar(input[at]);
        const qint64 position = qint64(uchar(input[at + 1])) * (model.size() + 1) / 256;
        const uchar value = uchar(input[at + 2]);
        if (kind % 8 == 2) {
            const data::journal::SaveNote save{
                .editsBefore = (kind & 8) ? data::journal::SaveNote::kBeforeBase : quint64(edits),
                .inPlace = (kind & 16) != 0,
                .hash = QByteArray(8, char(value)),
                .oldHash = (kind & 32) ? QByteArray(8, input[at + 1]) : QByteArray(),
            };
            journal += data::journal::saveRecord(save);
            saves += save;
            continue;
        }
        if (kind & 1) {
            const QByteArray bytes(int(kind >> 1) % 8 + 1, char(value));
            data::journal::appendInsert(journal, position, bytes);
            model.insert(position, bytes);
        } else {
            const qint64 length = qMin<qint64>(value % 16, model.size() - position);
            data::journal::appendRemove(journal, position, length);
            model.remove(position, length);
        }
        ++edits;
    }
    const data::RecoveredJournal recovered = data::readJournal(journal);
    FUZZ_CHECK(recovered.state == data::RecoveredJournal::State::Complete);
    FUZZ_CHECK(recovered.edits == edits);
    FUZZ_CHECK(recovered.text == model);
    FUZZ_CHECK(recovered.saves == saves);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    readsAnyBytes(bytes);
    rebuildsSpelledEdits(bytes);
    return 0;
}
