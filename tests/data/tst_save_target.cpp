/*
 * Checks two parts of a save: the choice of how to write, made from four facts about the target,
 * and what an in-place write leaves behind when a write or a sync fails. The second runs over a
 * file in memory that counts its writes and bytes, so a test can compare the result, the bytes
 * left, the amount read and the call that the error came from. The failure switches are set before
 * writeInPlace() runs, and each case starts with a new file whose counters are zero.
 */
#include "data/save_target.h"
#include "support/test_registry.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A file in memory whose n-th write (and, if asked, every one after it) stops half way, as a
// disk that fills or breaks would make it; a reservation grows it with zeros, as the
// system's does.
class FaultyFile : public data::InPlaceFile {
public:
    qint64 size() override { return content.size(); }
    // The offset must lie between 0 and the content's size, as sliced() requires. The length is
    // cut to what is left, so a read at the end copies nothing and gives 0.
    qint64 read(qint64 offset, char* data, qint64 length) override
    {
        const QByteArrayView piece = QByteArrayView(content).sliced(offset).first(
            std::min<qint64>(length, content.size() - offset));
        std::copy(piece.begin(), piece.end(), data);
        reads += piece.size();
        return piece.size();
    }
    bool reserve(qint64, qint64 to) override
    {
        content.resize(qsizetype(to), '\0');
        return true;
    }
    qint64 write(qint64 offset, QByteArrayView bytes) override
    {
        ++writes;
        // Counts the bytes asked for, even when the write then stops half way.
        written += bytes.size();
        // The first write has number 1, so a failingWrite of 0 never matches; the last condition
        // keeps keepsFailing from failing every write in that case.
        const bool failing =
            writes == failingWrite || (keepsFailing && writes > failingWrite && failingWrite > 0);
        // Half is rounded down: a failing write of 22 bytes leaves 11, one of a single byte leaves
        // none. The failure shows in the smaller count returned.
        const qint64 count = failing ? bytes.size() / 2 : bytes.size();
        // Grown first, so that the replacement below overwrites byte for byte and keeps whatever
        // lies behind it.
        if (content.size() < offset + count)
            content.resize(qsizetype(offset + count), '\0');
        content.replace(qsizetype(offset), qsizetype(count), bytes.first(count).toByteArray());
        return count;
    }
    bool truncate(qint64 length) override
    {
        content.resize(qsizetype(length), '\0');
        return true;
    }
    // Reading the switch also clears it, so a second sync, such as one after putting the old bytes
    // back, succeeds.
    bool sync() override { return !std::exchange(syncFails, false); }
    data::SaveError error() const override
    {
        // The number of writes so far dates the error: fetched after the first write it says "call
        // 1", after another one "call 2".
        return {QFileDevice::ResourceError, u"call %1"_s.arg(writes)};
    }

    QByteArray content;
    int writes = 0;
    qint64 reads = 0;
    qint64 written = 0;
    int failingWrite = 0; // none
    bool keepsFailing = false;
    bool syncFails = false; // the first sync only
};

} // namespace

class SaveTargetTest : public QObject {
    Q_OBJECT

private slots:
    void choosesTheWay_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("otherLinks");
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("ownerKeepable");
        QTest::addColumn<data::SaveWay>("way");
        using enum data::SaveWay;
        QTest::newRow("plain file") << true << false << true << true << Rename;
        // With no file there is nothing to write into, so the folder's state does not turn the
        // choice.
        QTest::newRow("not there yet, folder not writable")
            << false << false << false << true << Rename;
        // From here on one fact at a time differs from the plain file, and each alone is enough
        // for writing in place.
        QTest::newRow("another hard link") << true << true << true << true << InPlace;
        QTest::newRow("folder not writable") << true << false << false << true << InPlace;
        QTest::newRow("owner cannot be kept") << true << false << true << false << InPlace;
    }

    void choosesTheWay()
    {
        QFETCH(bool, exists);
        QFETCH(bool, otherLinks);
        QFETCH(bool, folderWritable);
        QFETCH(bool, ownerKeepable);
        QFETCH(data::SaveWay, way);
        QCOMPARE(data::chooseSaveWay({.exists = exists,
                                      .hasOtherLinks = otherLinks,
                                      .folderWritable = folderWritable,
                                      .ownerKeepable = ownerKeepable}),
                 way);
    }

    // Whatever fails on the way, the file ends as it was, or the result says it may not be;
    // the error is the first cause, not the putting back.
    void failureGivesTheOldBytesBack_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("failingWrite");
        QTest::addColumn<bool>("keepsFailing");
        QTest::addColumn<bool>("syncFails");
        QTest::addColumn<data::InPlaceResult>("result");
        using enum data::InPlaceResult;
        QTest::newRow("written") << "new text"_ba << 0 << false << false << Written;
        QTest::newRow("longer text cut short")
            << "a much longer new text"_ba << 1 << false << false << OldKept;
        // The end of the old text is already cut off when the sync fails.
        QTest::newRow("shorter text, sync fails") << "new"_ba << 0 << false << true << OldKept;
        // Write 1 stops half way and so does every later one, so the old bytes cannot be restored.
        QTest::newRow("putting back fails too")
            << "new text"_ba << 1 << true << false << Incomplete;
        // The 10 old bytes begin the new text of 16, so none is overwritten and going back means
        // cutting the file to 10 again.
        QTest::newRow("appended to, fails")
            << "old text\r\nmore\r\n"_ba << 1 << false << false << OldKept;
        // All 7 bytes of the new text match; what is at stake is the old tail of 3.
        QTest::newRow("shorter at the end, sync fails")
            << "old tex"_ba << 0 << false << true << OldKept;
    }

    void failureGivesTheOldBytesBack()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, failingWrite);
        QFETCH(bool, keepsFailing);
        QFETCH(bool, syncFails);
        QFETCH(data::InPlaceResult, result);
        const QByteArray old = "old text\r\n"_ba;
        FaultyFile file;
        file.content = old;
        file.failingWrite = failingWrite;
        file.keepsFailing = keepsFailing;
        file.syncFails = syncFails;

        data::SaveError error;
        QCOMPARE(data::writeInPlace(file, text, error), result);
        // Only what differs is written, and only what it overwrites is read a second time.
        qsizetype same = 0;
        while (same < std::min(old.size(), text.size()) && old[same] == text[same])
            ++same;
        // A lower bound, because putting old bytes back adds to the count.
        QVERIFY(file.written >= text.size() - same);
        // The common length is read to compare it, then the old bytes from the first difference
        // on. For "new text" that is 8 + 10 - 0 = 18, for the appended text 10 + 10 - 10 = 10.
        QCOMPARE(file.reads, std::min(old.size(), text.size()) + old.size() - same);
        if (result == data::InPlaceResult::Written) {
            QCOMPARE(file.content, text);
            return;
        }
        if (result == data::InPlaceResult::OldKept)
            QCOMPARE(file.content, old);
        QCOMPARE(error.kind, QFileDevice::ResourceError);
        // Incomplete comes here too: a later write has failed by then, and the error must still be
        // that of write 1.
        QCOMPARE(error.system, u"call 1"_s);
    }
};
EDITOR_TEST(SaveTargetTest)

#include "tst_save_target.moc"
