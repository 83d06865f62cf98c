/*
 * Checks the identity taken of a file (size, modification time, file id and content hash): how two
 * compare, how one is written to bytes and read back, and how it is taken from disk.
 * sampleIdentity supplies the fixed value that the equality and serialization tests alter. The
 * hash tests give ContentHasher the same bytes whole and in pieces, or nearly equal texts, and the
 * disk tests work in temporary folders that go when the method ends.
 */
#include "data/file_identity.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

data::FileIdentity sampleIdentity()
{
    // The _ba literals keep their zero bytes, so the id is 16 bytes long and the hash 8.
    return {
        .size = 7'340'032,
        .modifiedNs = 1'766'440'000'123'456'789,
        .fileId = "\x01\x00\x00\x00\x00\x00\x00\x00\x2a\x10\x00\x00\x00\x00\x00\x00"_ba,
        .hash = "\x8f\x01\x22\x33\x44\x55\x66\x77"_ba,
    };
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The count catches a failed write (-1) as well as a short one; the file closes on return,
    // which flushes the bytes before a test looks at it.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class FileIdentityTest : public QObject {
    Q_OBJECT

private slots:
    void equalityTakesEveryField()
    {
        const data::FileIdentity base = sampleIdentity();
        QCOMPARE(base, sampleIdentity());
        // Each call copies base and alters one field, so an inequality can come from that field
        // alone.
        auto changed = [&](auto change) {
            data::FileIdentity other = base;
            change(other);
            return other;
        };
        QVERIFY(base != changed([](auto& i) { i.size += 1; }));
        QVERIFY(base != changed([](auto& i) { i.modifiedNs += 1; }));
        QVERIFY(base != changed([](auto& i) { i.fileId[9] = 'x'; }));
        QVERIFY(base != changed([](auto& i) { i.hash.clear(); }));
        // sameMetadata leaves the hash out but still compares the file id, one byte shorter in the
        // next check.
        QVERIFY(base.sameMetadata(changed([](auto& i) { i.hash.clear(); })));
        QVERIFY(!base.sameMetadata(changed([](auto& i) { i.fileId.chop(1); })));
        QVERIFY(!data::FileIdentity().exists());
    }

    void serializationRoundTrip_data()
    {
        QTest::addColumn<data::FileIdentity>("identity");
        QTest::newRow("read file") << sampleIdentity();
        QTest::newRow("no file") << data::FileIdentity();
        QTest::newRow("no hash taken")
            << data::FileIdentity{.size = 0, .modifiedNs = -5, .fileId = "ab"_ba, .hash = {}};
    }

    void serializationRoundTrip()
    {
        QFETCH(data::FileIdentity, identity);
        // An empty optional equals no identity, so bytes refused on reading fail here even for the
        // default one.
        QCOMPARE(data::FileIdentity::fromSerialized(identity.serialized()), identity);
    }

    void malformedBytesGiveNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The rows below patch fixed places: byte 3 for the version, bytes 4 to 11 for the size,
        // bytes 20 to 23 for the length of the file id. If the layout changes, these offsets must
        // follow.
        const QByteArray good = sampleIdentity().serialized();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("other version") << QByteArray(good).replace(3, 1, "2");
        QTest::newRow("byte more") << good + '\0';
        // Eight 0xfe bytes are -72340172838076674 as a signed number, in either byte order.
        QTest::newRow("size below -1") << QByteArray(good).replace(4, 8, QByteArray(8, '\xfe'));
        // The file id's length, past every byte that follows.
        QTest::newRow("field longer than the rest")
            << QByteArray(good).replace(20, 4, "\x7f\x00\x00\x00"_ba);
        QTest::newRow("huge field") << QByteArray(good).replace(20, 4, "\xff\xff\xff\xff"_ba);
        // Tries the lengths 1, 4, 7 and so on below the full size; the "empty" row covers 0.
        for (qsizetype cut = 1; cut < good.size(); cut += 3)
            QTest::addRow("cut after %lld", qlonglong(cut)) << good.first(cut);
    }

    void malformedBytesGiveNothing()
    {
        QFETCH(QByteArray, bytes);
        QCOMPARE(data::FileIdentity::fromSerialized(bytes), std::nullopt);
    }

    // The load hashes pieces as they are read, the save the whole text at once, the check the
    // file in pieces of its own: all three must agree on the same bytes.
    void hashIsTheSameHoweverCut()
    {
        QByteArray bytes;
        for (int i = 0; bytes.size() < 1000; ++i)
            bytes += QByteArray::number(i * 7919) + "\r\n\x82\xa0";
        const QByteArray whole = data::ContentHasher::of(bytes);
        QCOMPARE(whole.size(), 8);
        for (const qsizetype step : {1, 3, 7, 8, 9, 64, 999}) {
            data::ContentHasher hasher;
            // The text comes to 1002 bytes, so a step of 64 leaves a last piece of 42 and a step
            // of 999 one of 3.
            for (qsizetype at = 0; at < bytes.size(); at += step)
                hasher.add(QByteArrayView(bytes).sliced(at, qMin(step, bytes.size() - at)));
            QCOMPARE(hasher.result(), whole);
        }
    }

    // A zero byte more, one byte changed anywhere, two words swapped: each is another hash.
    void hashTellsNearTextsApart()
    {
        const QByteArray text = "12345678abcdefgh\r\n"_ba;
        QSet<QByteArray> hashes{data::ContentHasher::of(text), data::ContentHasher::of({}),
                                data::ContentHasher::of(QByteArray(1, '\0')),
                                data::ContentHasher::of(text + '\0'),
                                data::ContentHasher::of("abcdefgh12345678\r\n"_ba)};
        for (qsizetype at = 0; at < text.size(); ++at)
            hashes.insert(data::ContentHasher::of(QByteArray(text).replace(at, 1, "#")));
        // The set drops equal hashes: 5 texts and 18 changed ones must leave 23. The text holds no
        // "#", so every replacement is a real change.
        QCOMPARE(hashes.size(), 5 + text.size());
    }

    void identifiesAFileOnDisk()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"special_db.txt"_s);
        const QByteArray bytes = QByteArray(300'000, 'a') + "\r\n\x82\xa0";
        QVERIFY(writeFile(path, bytes));

        const std::optional<data::FileIdentity> identity = data::identifyFile(path);
        QVERIFY(identity);
        QCOMPARE(identity->size, bytes.size());
        QCOMPARE(identity->hash, data::ContentHasher::of(bytes));
        QVERIFY(!identity->fileId.isEmpty());
        data::FileIdentity stated = data::statFile(path);
        QVERIFY(stated.hash.isEmpty());
        // statFile takes no hash, so it is copied in before all fields are compared.
        stated.hash = identity->hash;
        QCOMPARE(stated, *identity);

        QFile open(path);
        QVERIFY(open.open(QIODevice::ReadOnly));
        QCOMPARE(data::statOpenFile(open.handle()), data::statFile(path));
    }

    void missingFileHasNoSize()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"special_db.txt"_s);
        QVERIFY(!data::statFile(path).exists());
        // A missing file still gives a value, one whose exists() is false, and not an empty
        // optional.
        const std::optional<data::FileIdentity> identity = data::identifyFile(path);
        QVERIFY(identity);
        QVERIFY(!identity->exists());
        // A folder in the file's place is no file either.
        QVERIFY(QDir(folder.path()).mkdir(u"special_db.txt"_s));
        QVERIFY(!data::statFile(path).exists());
    }
};
EDITOR_TEST(FileIdentityTest)

#include "tst_file_identity.moc"
