#include "app/database_file.h"

#include "data/cp932.h"
#include "data/data_file.h"
#include "data/script_database.h"
#include "ui/message_boxes.h"
#include "ui/original_area.h"
#include "ui/texts.h"

#include <QCoreApplication>

#include <new>

using namespace Qt::StringLiterals;

namespace app {

namespace {

bool replaceUnencodable(const data::Cp932Encoded& encoded, ui::MessageBoxes& messages)
{
    const ui::Message question{
        .prompt = ui::texts::joinLines({
            u"コードページ932で保存出来ない文字が %1 文字あります"_s.arg(encoded.unencodable),
            u"最初の文字: %1 行目 %2 文字目「%3」"_s.arg(encoded.firstLine)
                .arg(encoded.firstColumn)
                .arg(encoded.firstCharacter),
            u"これらを「?」に置き換えて保存しますか？"_s,
        }),
        .title = u"保存確認"_s,
        .icon = ui::MessageIcon::Exclamation,
        .buttons = ui::MessageButtons::YesNo,
        .defaultAnswer = ui::MessageAnswer::No,
    };
    return messages.show(question) == ui::MessageAnswer::Yes;
}

// Another program (a text editor, a colleague's copy, a version-control checkout) may have
// written the file since it was read. Only the metadata is asked at first; when it all agrees,
// the bytes are hashed as well, for a file rewritten at the same size within one tick of a
// coarse clock keeps its time. A file gone meanwhile takes the text as a new one, as ever.
bool changedSince(const data::FileIdentity& last, const QString& path)
{
    const data::FileIdentity now = data::statFile(path);
    if (!now.exists())
        return false;
    if (!now.sameMetadata(last))
        return true;
    // One that cannot be read cannot be shown unchanged either: the user decides.
    const std::optional<data::FileIdentity> read = data::identifyFile(path);
    return !read || *read != last;
}

bool overwriteChanged(ui::MessageBoxes& messages)
{
    const ui::Message question{
        .prompt = ui::texts::joinLines({
            u"special_db.txt は読み込んだ後に他のプログラムによって変更されています"_s,
            u"オリジナルエリアの内容で上書きしますか？"_s,
        }),
        .title = u"上書き確認"_s,
        .icon = ui::MessageIcon::Exclamation,
        .buttons = ui::MessageButtons::YesNo,
        .defaultAnswer = ui::MessageAnswer::No,
    };
    return messages.show(question) == ui::MessageAnswer::Yes;
}

// What went wrong, in the user's language, followed by the system's own words, which name
// the cause ("No space left on device") but come in the system's language.
QString failureReason(const data::SaveError& error)
{
    struct Reason {
        QFileDevice::FileError error;
        const char16_t* text;
    };
    static constexpr Reason reasons[] = {
        {QFileDevice::OpenError, u"保存先のファイルを開けませんでした"},
        {QFileDevice::PermissionsError, u"保存先への書き込みが許可されていません"},
        {QFileDevice::RenameError, u"書き込んだ内容で元のファイルを置き換えられませんでした"},
        {QFileDevice::ResourceError, u"ディスクの空き容量などが足りません"},
        {QFileDevice::ReadError, u"保存先のファイルの元の内容を読み出せませんでした"},
    };
    if (error.outOfMemory)
        return u"メモリが足りません"_s;
    QString what = u"ファイルへの書き込みに失敗しました"_s;
    for (const Reason& reason : reasons)
        if (reason.error == error.kind)
            what = QString::fromUtf16(reason.text);
    return error.system.isEmpty() ? what : u"%1（%2）"_s.arg(what, error.system);
}

// When the file is incomplete it lost its old bytes on the way, and only the area still holds
// the text.
void reportFailure(const data::SaveFailure& failure, ui::MessageBoxes& messages)
{
    QStringList lines = {u"special_db.txt を保存出来ませんでした"_s, failureReason(failure.error)};
    if (failure.incomplete)
        lines += {
            u"special_db.txt は途中までしか書き込まれていない可能性があります"_s,
            u"オリジナルエリアには全文が残っているので、原因を取り除いてから保存し直せば"
            u"全文が書き込まれます"_s,
        };
    else
        lines += u"オリジナルエリアの内容は保存前のまま残っています"_s;
    messages.show({
        .prompt = ui::texts::joinLines(lines),
        .title = u"保存エラー"_s,
        .icon = ui::MessageIcon::Error,
    });
}

} // namespace

std::optional<data::Failure> DatabaseFile::load(ui::OriginalArea& area,
                                                const std::function<void()>& opened)
{
    area.load(QString());
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    // Straight into the original area's buffer, piece by piece as it is decoded.
    data::FileIdentity read;
    std::optional<data::Failure> failure = data::readScriptDatabase(
        m_programFolder,
        [&area](qsizetype sizeHint, const std::function<bool(QByteArray&)>& nextPiece) {
            area.loadUtf8(sizeHint, nextPiece);
        },
        opened, &read);
    if (!failure) {
        m_last = std::move(read);
        m_loadedUtf8 = data::decodedFromUtf8(area.utf8Text());
    }
    return failure;
}

bool DatabaseFile::save(ui::OriginalArea& area, ui::MessageBoxes& messages)
{
    // The text is encoded whole, beside the area's own; a database of hundreds of megabytes may
    // not find that much memory. Then nothing is written and the area keeps its text.
    try {
        return write(area, messages);
    } catch (const std::bad_alloc&) {
        reportFailure(
            {.error = {.kind = QFileDevice::ResourceError, .system = {}, .outOfMemory = true}},
            messages);
        return false;
    }
}

bool DatabaseFile::write(ui::OriginalArea& area, ui::MessageBoxes& messages)
{
    // The area's own UTF-8, read in place where it can be; no copy of the text as a QString.
    const QByteArray utf8 = area.utf8Text();
    const data::Cp932Encoded encoded = data::encodeCp932FromUtf8(utf8);
    if (encoded.unencodable > 0 && !replaceUnencodable(encoded, messages))
        return false;
    // Asked last, just before the write, so that no time spent on another question lies between
    // the look at the file and its overwriting.
    const QString path = data::dataFilePath(m_programFolder, data::kScriptDatabaseFile);
    if (m_last && changedSince(*m_last, path) && !overwriteChanged(messages))
        return false;
    data::FileIdentity written;
    if (const std::optional<data::SaveFailure> failure =
            data::writeScriptDatabase(m_programFolder, encoded.bytes, &written, encoded.hash)) {
        // Whatever the failed save left on the disk (the old bytes put back under a new time,
        // a text cut short) is its own doing, not another program's: the next save asks
        // nothing for it.
        if (const std::optional<data::FileIdentity> now = data::identifyFile(path))
            m_last = *now;
        reportFailure(*failure, messages);
        return false;
    }
    m_last = std::move(written);
    area.setModified(false);
    return true;
}

} // namespace app
