#include "data/data_file.h"
#include "data/save_target.h"
#include "data/script_database.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

using namespace Qt::StringLiterals;

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

const QByteArray kOld = "item 501\r\n\tevent OnConsume:\r\n\t\tHealHP 50\r\nreturn\r\n"_ba;

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

std::wstring native(const QString& path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// Another program that has the file open as Excel and many editors keep theirs: reading, and
// letting others read only.
Handle holdOpen(const QString& path)
{
    const HANDLE handle = ::CreateFileW(native(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle);
}

// The file's own access list in the system's text form; empty when it cannot be read.
QString accessList(const QString& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(native(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    LPWSTR text = nullptr;
    const bool converted = ::ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr);
    const QString result = converted ? QString::fromWCharArray(text) : QString();
    ::LocalFree(text);
    ::LocalFree(descriptor);
    return result;
}

// Gives the file an access list of its own, protected from the folder's: `sddl` in the system's
// text form.
bool setAccessList(const QString& path, const wchar_t* sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                                nullptr))
        return false;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    const bool set =
        ::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) &&
        ::SetNamedSecurityInfoW(const_cast<wchar_t*>(native(path).c_str()), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, list, nullptr) == ERROR_SUCCESS;
    ::LocalFree(descriptor);
    return set;
}

} // namespace

// What only Windows does to a save: names in any script, hard links by another call, and
// files that another program keeps others from writing.
class WindowsSaveTest : public QObject {
    Q_OBJECT

private slots:
    // Either way of saving gives the bytes as given, in a folder with a Japanese name, and a
    // file with a second name is written in place, so that both names show the new text.
    void savesTheBytes_data()
    {
        QTest::addColumn<bool>("otherLink");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("rename, longer") << false << kOld + "// \x83\x65\x83\x58\x83\x67\r\n"_ba;
        QTest::newRow("rename, shorter") << false << "return\r\n"_ba;
        QTest::newRow("in place, longer") << true << kOld + kOld;
        QTest::newRow("in place, shorter") << true << "return\r\n"_ba;
    }
    void savesTheBytes()
    {
        QFETCH(bool, otherLink);
        QFETCH(QByteArray, text);
        QTemporaryDir top;
        const QString folder = top.path() + u"/データ フォルダ"_s;
        QVERIFY(QDir().mkpath(folder));
        const QString path = data::dataFilePath(folder, data::kScriptDatabaseFile);
        const QString link = folder + u"/別名.txt"_s;
        QVERIFY(writeFile(path, kOld));
        if (otherLink)
            QVERIFY(::CreateHardLinkW(native(link).c_str(), native(path).c_str(), nullptr));

        const data::SaveTargetFacts facts = data::inspectSaveTarget(path);
        QVERIFY(facts.exists);
        QCOMPARE(facts.hasOtherLinks, otherLink);
        QVERIFY(facts.folderWritable);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), otherLink ? 2 : 1);

        const std::optional<data::SaveFailure> failure = data::writeScriptDatabase(folder, text);
        QVERIFY2(!failure, failure ? qPrintable(failure->error.system) : "");
        QCOMPARE(contents(path), text);
        if (otherLink)
            QCOMPARE(contents(link), text);
    }

    // A file that another program holds open without letting others write: the save fails with
    // the system's reason and the file keeps every old byte, whichever way it went.
    void leavesAFileHeldByAnotherProgram_data()
    {
        QTest::addColumn<bool>("otherLink");
        QTest::newRow("rename") << false;
        QTest::newRow("in place") << true;
    }
    void leavesAFileHeldByAnotherProgram()
    {
        QFETCH(bool, otherLink);
        QTemporaryDir folder;
        const QString path = data::dataFilePath(folder.path(), data::kScriptDatabaseFile);
        QVERIFY(writeFile(path, kOld));
        if (otherLink)
            QVERIFY(::CreateHardLinkW(native(folder.filePath(u"other.txt"_s)).c_str(),
                                      native(path).c_str(), nullptr));
        const Handle held = holdOpen(path);
        QVERIFY(held);

        const std::optional<data::SaveFailure> failure =
            data::writeScriptDatabase(folder.path(), "return\r\n"_ba);
        QVERIFY(failure);
        QVERIFY(!failure->incomplete);
        QVERIFY(!failure->error.system.isEmpty());
        QCOMPARE(contents(path), kOld);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(),
                 otherLink ? 2 : 1);
    }

    // A temporary file of the save's pattern that nobody holds is what a killed save left, and
    // goes with the next save; one that another program still holds open (a save of its own
    // under way), or that has a second name, stays as it is.
    void removesOnlyWhatNobodyHolds()
    {
        QTemporaryDir folder;
        const QString path = data::dataFilePath(folder.path(), data::kScriptDatabaseFile);
        QVERIFY(writeFile(path, kOld));
        const QString left = folder.filePath(u"special_db.txt.LeFtOv"_s);
        const QString held = folder.filePath(u"special_db.txt.HeLdOp"_s);
        const QString linked = folder.filePath(u"special_db.txt.TwOnMs"_s);
        for (const QString& name : {left, held})
            QVERIFY(writeFile(name, "left"_ba));
        QVERIFY(writeFile(folder.filePath(u"two names.txt"_s), "left"_ba));
        QVERIFY(::CreateHardLinkW(native(linked).c_str(),
                                  native(folder.filePath(u"two names.txt"_s)).c_str(), nullptr));
        {
            const Handle holder = holdOpen(held);
            QVERIFY(holder);
            const std::optional<data::SaveFailure> failure =
                data::writeScriptDatabase(folder.path(), "return\r\n"_ba);
            QVERIFY2(!failure, failure ? qPrintable(failure->error.system) : "");
        }
        QCOMPARE(contents(path), "return\r\n"_ba);
        QVERIFY(!QFileInfo::exists(left));
        QCOMPARE(contents(held), "left"_ba);
        QCOMPARE(contents(linked), "left"_ba);
    }

    // A file with an access list of its own (here: full control for everyone, reading for the
    // guests) keeps it when saved the rename way, rather than taking the folder's.
    void keepsTheFilesOwnAccessList()
    {
        QTemporaryDir folder;
        const QString path = data::dataFilePath(folder.path(), data::kScriptDatabaseFile);
        QVERIFY(writeFile(path, kOld));
        const QString folders = accessList(path);
        if (!setAccessList(path, L"D:P(A;;FA;;;WD)(A;;FR;;;BG)"))
            QSKIP("the system keeps no access list of a file's own here");
        const QString own = accessList(path);
        if (own == folders)
            QSKIP("the system keeps no access list of a file's own here");

        const std::optional<data::SaveFailure> failure =
            data::writeScriptDatabase(folder.path(), "return\r\n"_ba);
        QVERIFY2(!failure, failure ? qPrintable(failure->error.system) : "");
        QCOMPARE(contents(path), "return\r\n"_ba);
        QCOMPARE(accessList(path), own);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // On a disk full to the last byte, a save that needs more room says so and leaves every old
    // byte, whichever way it writes. The disk is a small one that the Wine stage mounts for it.
    void fullDisk_data()
    {
        QTest::addColumn<bool>("otherLink");
        QTest::newRow("rename") << false;
        QTest::newRow("in place") << true;
    }
    void fullDisk()
    {
        QFETCH(bool, otherLink);
        const QString disk = qEnvironmentVariable("OSKEL_SMALL_DISK");
        if (disk.isEmpty())
            QSKIP("no small disk to fill (the Wine stage mounts one as root)");
        const QString folder = u"Z:"_s + disk + (otherLink ? u"/in-place"_s : u"/rename"_s);
        QVERIFY(QDir().mkpath(folder));
        const QString path = data::dataFilePath(folder, data::kScriptDatabaseFile);
        const QByteArray old = kOld.repeated(4096 / kOld.size() + 1).first(4096);
        QVERIFY(writeFile(path, old));
        if (otherLink)
            QVERIFY(::CreateHardLinkW(native(folder + u"/別名.txt"_s).c_str(), native(path).c_str(),
                                      nullptr));
        const QString filler = folder + u"/filler"_s;
        {
            const Handle file(::CreateFileW(native(filler).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
            QVERIFY(file.get() != INVALID_HANDLE_VALUE);
            const QByteArray zeros(1 << 16, '\0');
            for (DWORD piece = DWORD(zeros.size()); piece > 0; piece /= 16) {
                DWORD written = 0;
                while (::WriteFile(file.get(), zeros.constData(), piece, &written, nullptr) &&
                       written > 0) {
                }
            }
        }
        const auto removeFiller = qScopeGuard([&filler] { QFile::remove(filler); });

        const std::optional<data::SaveFailure> failure =
            data::writeScriptDatabase(folder, old + "x");
        QVERIFY(failure);
        QVERIFY2(!failure->incomplete, qPrintable(failure->error.system));
        QVERIFY(!failure->error.system.isEmpty());
        QCOMPARE(contents(path), old);
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), otherLink ? 3 : 2);
    }

    // A folder is not a file to replace, and the in-place file says why it cannot open one.
    void refusesAFolder()
    {
        QTemporaryDir folder;
        const QString path = data::dataFilePath(folder.path(), data::kScriptDatabaseFile);
        QVERIFY(QDir().mkpath(path));
        QVERIFY(!data::inspectSaveTarget(path).exists);
        data::SaveError error;
        QVERIFY(!data::openInPlace(path, error));
        QVERIFY(!error.system.isEmpty());
    }
};

EDITOR_TEST(WindowsSaveTest)

#include "tst_save_target_win.moc"
