/*
 * Checks the journal's writer and reader against each other and against fixed bytes. A test puts a
 * journal together from the writer's records (header, database, identity, base, then edits), may
 * cut or change its bytes, hands them to data::readJournal() and compares the text with what
 * applied() makes of the same edits on a plain byte array. Positions count bytes of the UTF-8 text
 * even where the base is stored in code page 932, so such a base goes through utf8Of() first. The
 * checksum is compared with a table loop kept here, and stored journals are read back as fixtures.
 */
#include "data/cp932.h"
#include "data/journal_format.h"
#include "support/test_registry.h"

#include <QtTest>

#include <array>

using namespace Qt::StringLiterals;
namespace journal = data::journal;
using State = data::RecoveredJournal::State;

namespace {

// One edit of the area's UTF-8 buffer: an insert when `bytes` is set, else a removal.
struct Edit {
    // In bytes of the UTF-8 text as the edits before this one left it, not of the base.
    qint64 position;
    qint64 length;
    // Null, not merely empty, marks a removal: an empty array that is not null would count as an
    // insert of nothing.
    QByteArray bytes;
};

Edit insertAt(qint64 position, const QByteArray& utf8)
{
    return {position, 0, utf8};
}

Edit removeAt(qint64 position, qint64 length)
{
    return {position, length, {}};
}

// What the buffer holds after `edits`, worked out the plain way.
QByteArray applied(QByteArray text, const QList<Edit>& edits)
{
    for (const Edit& edit : edits) {
        if (edit.bytes.isNull())
            text.remove(edit.position, edit.length);
        else
            text.insert(edit.position, edit.bytes);
    }
    return text;
}

struct Written {
    QByteArray bytes;
    // Where each edit's record starts.
    QList<qsizetype> edits;
};

Written written(const QByteArray& base, bool cp932, const QList<Edit>& edits)
{
    Written out;
    // The base has to stand before the edits, since they apply to it; without one the reader gives
    // no text at all.
    out.bytes = journal::fileHeader() + journal::databaseRecord(u"/data/special_db.txt"_s) +
                journal::record(journal::RecordType::Identity, "identity"_ba) +
                journal::record(
                    cp932 ? journal::RecordType::BaseCp932 : journal::RecordType::BaseUtf8, base);
    for (const Edit& edit : edits) {
        // Taken before the record is appended, so edits[i] is the offset of the record's first
        // byte, its type. The tests cut and damage the journal counting from there.
        out.edits += out.bytes.size();
        if (edit.bytes.isNull())
            journal::appendRemove(out.bytes, edit.position, edit.length);
        else
            journal::appendInsert(out.bytes, edit.position, edit.bytes);
    }
    return out;
}

// The byte-at-a-time table loop that wrote every journal before the checksum came from zlib:
// what any journal on a user's disk was checked with.
quint32 tableCrc32(QByteArrayView bytes, quint32 crc)
{
    std::array<quint32, 256> table{};
    // Each entry is the remainder of one byte value, its eight bits shifted out lowest first
    // through the reflected CRC-32 polynomial.
    for (quint32 i = 0; i < 256; ++i) {
        quint32 value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        table[i] = value;
    }
    // Inverted on the way in and again on the way out, so the result for one piece can be the
    // start for the next: the two inversions between the pieces cancel. With no bytes the start
    // comes back unchanged.
    crc = ~crc;
    for (const char byte : bytes)
        crc = table[(crc ^ uchar(byte)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(FIXTURE_DIR "/data/journals/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray utf8Of(const QByteArray& base, bool cp932)
{
    if (!cp932)
        return base;
    QByteArray utf8;
    data::decodeCp932ToUtf8(base, utf8);
    return utf8;
}

} // namespace

Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(journal::SaveNote)

class JournalFormatTest : public QObject {
    Q_OBJECT

private slots:
    void rebuildsTheText_data()
    {
        QTest::addColumn<QByteArray>("base");
        QTest::addColumn<bool>("cp932");
        QTest::addColumn<QList<Edit>>("edits");

        // "item 1101\r\n" and a line of Japanese in code page 932, with a lone lead byte 0x82
        // and one cut off at the very end: both stay kept-byte characters.
        const QByteArray file = "item 1101\r\n\x8C\x95\x82\xA0 \x82\r\nreturn\r\n\x88"_ba;
        // The end in UTF-8, not in the file: the 28 bytes above become 34, as each of the two
        // Japanese characters grows from two bytes to three and each of the two kept bytes from
        // one to three.
        const qint64 end = utf8Of(file, true).size();
        QTest::newRow("code page 932 base, no edit") << file << true << QList<Edit>{};
        QTest::newRow("typing at the end")
            << file << true
            << QList<Edit>{insertAt(end, "a"), insertAt(end + 1, "b"), insertAt(end + 2, "\r\n")};
        QTest::newRow("removing the kept bytes and a line end")
            << file << true << QList<Edit>{removeAt(end - 3, 3), removeAt(11, 2), removeAt(0, 4)};
        // The two characters take six bytes, so 5 + 6 = 11 is the place right behind them, where
        // the kept-byte character goes; the removal then takes the first of the two away again.
        QTest::newRow("Japanese and a kept-byte character typed in the middle")
            << file << true
            << QList<Edit>{insertAt(5, u"攻撃"_s.toUtf8()),
                           insertAt(11, QString(QChar(0xF782)).toUtf8()), removeAt(5, 3)};
        QTest::newRow("an append, then its undo")
            << file << true
            << QList<Edit>{insertAt(end, "item 2\r\nevent OnAttack:\r\n\treturn\r\n"),
                           removeAt(end, 33)};
        // The removal covers all ten bytes, so the insert goes into an empty text.
        QTest::newRow("UTF-8 base, replace all")
            << "abc\r\ndef\r\n"_ba << false
            << QList<Edit>{removeAt(0, 10), insertAt(0, u"新しい\r\n"_s.toUtf8())};
        // The _ba literal carries its length of 3; made from a plain char pointer, the array would
        // end at the NUL.
        QTest::newRow("empty base, NUL bytes")
            << QByteArray("") << false << QList<Edit>{insertAt(0, "a\0b"_ba)};
        QList<Edit> spread;
        // Two inserts of three bytes, then a removal of one, a hundred times over. An insert's
        // position is at most i (for i = 4, 148 % 5 = 3) and a removal's at most 6, while the text
        // starts at 34 bytes and grows by five every three edits, so no position falls outside it.
        for (int i = 0; i < 300; ++i)
            spread += i % 3 == 2 ? removeAt(i % 7, 1) : insertAt((i * 37) % (i + 1), "xyz");
        QTest::newRow("edits all over the text") << file << true << spread;
    }

    // What the reader rebuilds is the buffer's text byte for byte.
    void rebuildsTheText()
    {
        QFETCH(QByteArray, base);
        QFETCH(bool, cp932);
        QFETCH(QList<Edit>, edits);

        const data::RecoveredJournal recovered =
            data::readJournal(written(base, cp932, edits).bytes);
        QCOMPARE(recovered.state, State::Complete);
        QCOMPARE(recovered.database, u"/data/special_db.txt"_s);
        QCOMPARE(recovered.identity, "identity"_ba);
        QCOMPARE(recovered.edits, edits.size());
        QCOMPARE(recovered.text, applied(utf8Of(base, cp932), edits));
    }

    // A journal cut anywhere in its last record gives the text before that edit; cut in the
    // base, nothing.
    void cutShortGivesTheValidPrefix()
    {
        const QByteArray base = "item 1\r\n\x8C\x95\r\n"_ba;
        const QList<Edit> edits = {insertAt(0, "x"), removeAt(1, 2), insertAt(3, "last edit")};
        const Written journal = written(base, true, edits);
        const QByteArray before = applied(utf8Of(base, true), edits.first(2));
        // The first size ends exactly where the last record starts: nothing is broken there, so
        // the journal is Complete with two edits. Every larger size leaves a piece of the last
        // record, which makes it CutShort, yet validSize stays at the start of that piece.
        for (qsizetype size = journal.edits.last(); size < journal.bytes.size(); ++size) {
            const data::RecoveredJournal recovered = data::readJournal(journal.bytes.first(size));
            QVERIFY2(recovered.state ==
                         (size == journal.edits.last() ? State::Complete : State::CutShort),
                     qPrintable(QString::number(size)));
            QCOMPARE(recovered.text, before);
            QCOMPARE(recovered.edits, 2);
            QCOMPARE(recovered.validSize, journal.edits.last());
        }
        // Stops one byte short of the first edit, because at that offset the base is whole and the
        // text can be read.
        for (qsizetype size = 0; size < journal.edits.first(); ++size)
            QVERIFY(!data::readJournal(journal.bytes.first(size)).hasText());
    }

    void damagedRecordsEndTheJournal_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("replacement");
        QTest::addColumn<int>("edits");

        // Offsets within the record: 0 type, 1 length, 5 checksum, 9 payload.
        QTest::newRow("payload byte") << 1 << 12 << "\xFF"_ba << 1;
        // The literal's length matters here too: it is one zero byte, where a plain "\0" would be
        // an empty replacement and damage nothing.
        QTest::newRow("checksum") << 1 << 5 << "\0"_ba << 1;
        QTest::newRow("type") << 2 << 0 << "\x09"_ba << 2;
        // With a wrong length the reader cannot tell where the next record starts, so the two
        // whole edits behind this one are lost as well.
        QTest::newRow("length grown") << 0 << 1 << "\x7F"_ba << 0;
        // Well formed, but the position lies past the end of the text, which no edit of the
        // editor can do: the journal does not belong to this base.
        QTest::newRow("edit past the text") << -1 << 0 << QByteArray() << 1;
    }

    // A damaged record is the end of what is trusted, even where later records are whole.
    void damagedRecordsEndTheJournal()
    {
        QFETCH(int, record);
        QFETCH(int, offset);
        QFETCH(QByteArray, replacement);
        QFETCH(int, edits);

        const QByteArray base = "abcdef"_ba;
        QList<Edit> made = {insertAt(1, "1"), insertAt(2, "2"), removeAt(0, 1)};
        // A negative record number stands for no damaged bytes: an impossible removal goes in
        // after the first edit instead, when the text is seven bytes long. Its checksum is right,
        // so only the check of the position can stop the reader.
        if (record < 0)
            made.insert(1, removeAt(40, 1));
        Written journal = written(base, false, made);
        // As many bytes go in as come out, so the records behind keep their offsets.
        if (record >= 0)
            journal.bytes.replace(journal.edits[record] + offset, replacement.size(), replacement);
        const data::RecoveredJournal recovered = data::readJournal(journal.bytes);
        QCOMPARE(recovered.state, State::CutShort);
        QCOMPARE(recovered.edits, edits);
        // For the damaged type, two edits remain: "abcdef" becomes "a1bcdef", then "a12bcdef", and
        // the removal is not applied.
        QCOMPARE(recovered.text, applied(base, made.first(edits)));
    }

    // Saves stand among the edits, each saying how many edits before it its text holds; the
    // first version of the format, which users still have, knows none.
    void readsTheSavesBetweenTheEdits_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QList<journal::SaveNote>>("saves");
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("savesRead");

        const QByteArray hash = "\x01\x02\x03\x04\x05\x06\x07\x08"_ba;
        const QByteArray old = "\x11\x12\x13\x14\x15\x16\x17\x18"_ba;
        const journal::SaveNote byRename{.editsBefore = 1, .inPlace = false, .hash = hash};
        const journal::SaveNote inPlace{
            .editsBefore = 2, .inPlace = true, .hash = hash, .oldHash = old};
        const journal::SaveNote beforeBase{
            .editsBefore = journal::SaveNote::kBeforeBase, .inPlace = true, .hash = old};
        QTest::newRow("saves of both ways")
            << 2 << QList<journal::SaveNote>{byRename, inPlace} << State::Complete << 2;
        QTest::newRow("a save from before the base")
            << 2 << QList<journal::SaveNote>{beforeBase} << State::Complete << 1;
        QTest::newRow("first version, no save")
            << 1 << QList<journal::SaveNote>{} << State::Complete << 0;
        // The same save is read in version 2 above; here the version alone makes it the end of the
        // journal.
        QTest::newRow("first version, a save")
            << 1 << QList<journal::SaveNote>{byRename} << State::CutShort << 0;
        // The first save is still read. The second claims nine edits where two stand before it, so
        // it ends the journal.
        QTest::newRow("a save of more edits than stand before it")
            << 2 << QList<journal::SaveNote>{byRename, {.editsBefore = 9, .hash = hash}}
            << State::CutShort << 1;
        QTest::newRow("a save without a hash")
            << 2 << QList<journal::SaveNote>{{.editsBefore = 0}} << State::CutShort << 0;
    }

    void readsTheSavesBetweenTheEdits()
    {
        QFETCH(int, version);
        QFETCH(QList<journal::SaveNote>, saves);
        QFETCH(State, state);
        QFETCH(int, savesRead);

        const QList<Edit> edits = {insertAt(3, "d"), insertAt(4, "e"), removeAt(0, 1)};
        // Written without edits, because the loop below has to put the saves between them.
        QByteArray bytes = written("abc"_ba, false, {}).bytes;
        // Byte 8 of the header holds the version.
        bytes[8] = char(version);
        // Each save after the edits it holds; one that holds more than there are (or stood
        // before the base), after the second.
        const auto placed = [&](const journal::SaveNote& save) {
            // Compared as unsigned before the cast, so a huge count is caught here and not
            // narrowed to a wrong position. With three edits, a count of 9 gives 2.
            return save.editsBefore > quint64(edits.size()) ? 2 : qsizetype(save.editsBefore);
        };
        qsizetype next = 0;
        // Runs once past the last edit, so that a save holding all of them would still be written.
        // For the first row the order is: insert, save, insert, save, removal.
        for (qsizetype edit = 0; edit <= edits.size(); ++edit) {
            while (next < saves.size() && placed(saves[next]) == edit)
                bytes += journal::saveRecord(saves[next++]);
            if (edit == edits.size())
                break;
            if (edits[edit].bytes.isNull())
                journal::appendRemove(bytes, edits[edit].position, edits[edit].length);
            else
                journal::appendInsert(bytes, edits[edit].position, edits[edit].bytes);
        }
        // The loop only looks at the front save, so a row must list its saves in the order they
        // are placed; one out of order would be left unwritten and show up here.
        QCOMPARE(next, saves.size());
        const data::RecoveredJournal recovered = data::readJournal(bytes);
        QCOMPARE(recovered.state, state);
        QCOMPARE(recovered.version, quint32(version));
        QCOMPARE(recovered.saves, saves.first(savesRead));
        // A refused save also hides the edits behind it, so the full text, "bcde", can only be
        // expected of a complete journal.
        if (state == State::Complete)
            QCOMPARE(recovered.text, applied("abc"_ba, edits));
    }

    // Pieces at every alignment, taken on from a checksum of earlier pieces, as a base is
    // checksummed piece by piece while it is read.
    void checksumIsTheTableLoops_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<quint32>("start");

        QByteArray everyByte;
        // 7 and 256 have no common factor, so each run of 256 steps meets every byte value once; i
        // / 256 shifts the sequence from run to run.
        for (int i = 0; i < 3 * 256 + 7; ++i)
            everyByte += char(i * 7 + i / 256);
        QByteArray large(1 << 20, Qt::Uninitialized);
        quint32 seed = 12345;
        for (char& byte : large) {
            // Unsigned arithmetic wraps, and the start is fixed, so each run gets the same bytes.
            // The top byte is used because the low bits of such a generator repeat after a short
            // period.
            seed = seed * 1103515245u + 12345u;
            byte = char(seed >> 24);
        }
        QTest::newRow("nothing") << QByteArray() << 1 << 0u;
        QTest::newRow("nothing, after a head") << QByteArray() << 1 << 0x1234abcdu;
        QTest::newRow("one zero byte") << QByteArray(1, '\0') << 1 << 0u;
        QTest::newRow("every byte, whole") << everyByte << int(everyByte.size()) << 0u;
        // 775 bytes make 59 pieces of 13 and a last one of 8.
        QTest::newRow("every byte, odd pieces") << everyByte << 13 << 0xffffffffu;
        QTest::newRow("a megabyte, whole") << large << int(large.size()) << 0u;
        // One more than 65536, so each piece starts one byte further off a word: the sixteen
        // pieces start at the offsets 0 to 15 modulo 16.
        QTest::newRow("a megabyte, pieces off any word") << large << 65537 << 0x9e3779b9u;
    }

    void checksumIsTheTableLoops()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, pieceSize);
        QFETCH(quint32, start);
        quint32 crc = start;
        // Each result is the start of the next call, and the last piece is cut to what is left;
        // the table loop then takes all the bytes in one go.
        for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
            crc = journal::crc32(
                QByteArrayView(bytes).sliced(at, qMin<qsizetype>(pieceSize, bytes.size() - at)),
                crc);
        QCOMPARE(crc, tableCrc32(bytes, start));
        if (start == 0 && bytes.isEmpty())
            QCOMPARE(crc, 0u);
        // The published check value of CRC-32, so that the two ways cannot agree on a wrong
        // checksum.
        QCOMPARE(journal::crc32("123456789"), 0xCBF43926u);
    }

    // Journals written by the editor before its checksum came from zlib, each a base, edits and
    // a save, read back whole: the format did not change under them.
    void readsJournalsOfEarlierBuilds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("base in UTF-8") << u"base_utf8.journal"_s;
        QTest::newRow("base in code page 932") << u"base_cp932.journal"_s;
    }

    void readsJournalsOfEarlierBuilds()
    {
        QFETCH(QString, name);
        const QByteArray bytes = fixture(name);
        QVERIFY(!bytes.isEmpty());
        const data::RecoveredJournal recovered = data::readJournal(bytes);
        QCOMPARE(recovered.state, State::Complete);
        QCOMPARE(recovered.database, u"/data/game/special_db.txt"_s);
        QCOMPARE(recovered.edits, 3);
        QCOMPARE(recovered.saves.size(), 1);
        // Two of the three edits stand before the save, so reading must go on past it to reach the
        // third.
        QCOMPARE(recovered.saves.first().editsBefore, 2u);
        // One text serves both rows: whatever encoding the base was stored in, the rebuilt text is
        // UTF-8.
        QCOMPARE(recovered.text, fixture(u"text.txt"_s));
        QCOMPARE(recovered.validSize, bytes.size());
    }

    void foreignFilesGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<State>("state");

        const QByteArray good = written("abc"_ba, false, {insertAt(3, "d")}).bytes;
        QByteArray otherVersion = good;
        // Everything else in the journal stays valid, so the version alone decides the result.
        otherVersion[8] = 3;
        QTest::newRow("another version") << otherVersion << State::OtherVersion;
        QTest::newRow("not a journal") << "item 1\r\nreturn\r\n"_ba << State::Unreadable;
        QTest::newRow("empty") << QByteArray() << State::Unreadable;
        QByteArray noBase = journal::fileHeader() + journal::databaseRecord(u"/x"_s) +
                            journal::record(journal::RecordType::Identity, {});
        // Position 0 would fit even an empty text, so what makes the journal unreadable is the
        // missing base and not the edit.
        journal::appendInsert(noBase, 0, "a");
        QTest::newRow("edits without a base") << noBase << State::Unreadable;
    }

    void foreignFilesGiveNothing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(State, state);
        const data::RecoveredJournal recovered = data::readJournal(bytes);
        QCOMPARE(recovered.state, state);
        QVERIFY(recovered.text.isEmpty());
    }
};
EDITOR_TEST(JournalFormatTest)

#include "tst_journal_format.moc"
