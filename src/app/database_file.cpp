#include "app/database_file.h"

#include "data/cp932.h"
#include "data/script_database.h"
#include "ui/message_boxes.h"
#include "ui/original_area.h"
#include "ui/texts.h"

#include <QCoreApplication>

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

std::optional<data::Failure> loadScriptDatabase(const QString& programFolder,
                                                ui::OriginalArea& area,
                                                const std::function<void()>& opened)
{
    area.load(QString());
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    // Straight into the original area's buffer, piece by piece as it is decoded.
    return data::readScriptDatabase(
        programFolder,
        [&area](qsizetype sizeHint, const std::function<bool(QByteArray&)>& nextPiece) {
            area.loadUtf8(sizeHint, nextPiece);
        },
        opened);
}

bool saveScriptDatabase(const QString& programFolder, ui::OriginalArea& area,
                        ui::MessageBoxes& messages,
                        const std::function<void(const QByteArray& bytes, bool replaced)>& written)
{
    // The area's own UTF-8, read in place where it can be; no copy of the text as a QString.
    const QByteArray utf8 = area.utf8Text();
    const data::Cp932Encoded encoded = data::encodeCp932FromUtf8(utf8);
    if (encoded.unencodable > 0 && !replaceUnencodable(encoded, messages))
        return false;
    if (const std::optional<data::SaveFailure> failure =
            data::writeScriptDatabase(programFolder, encoded.bytes)) {
        reportFailure(*failure, messages);
        return false;
    }
    if (written)
        written(encoded.bytes, encoded.unencodable > 0);
    area.setModified(false);
    return true;
}

} // namespace app
