#include "app/startup_error.h"

#include "ui/texts.h"

using namespace Qt::StringLiterals;

namespace app {

ui::Message startupErrorMessage(const data::Failure& failure, const QString& folder)
{
    ui::Message message;
    message.buttons = ui::MessageButtons::Ok;
    using Code = data::FailureCode;
    switch (failure.code) {
    case Code::FileMissing:
        message.title = u"ファイルオープンエラー"_s;
        message.icon = ui::MessageIcon::Exclamation;
        // Names the file that is actually missing, so the user knows which one to bring.
        message.prompt = ui::texts::joinLines({
            u"プログラム起動に必要なデータベースファイルが見つかりません"_s,
            folder.isEmpty() ? failure.fileName + u"を実行フォルダへ用意して下さい"_s
                             : failure.fileName + u"を "_s + folder + u" へ用意して下さい"_s,
        });
        break;
    case Code::RecordCut:
        message.title = u"ファイルオープンエラー"_s;
        message.icon = ui::MessageIcon::Error;
        message.prompt = ui::texts::joinLines({
            u"データベースファイル形式が不正です"_s,
            u"未入力項目や適正値超過・入力列超過などが"_s,
            u"データベース内に存在するとプログラムを起動出来ません"_s,
        });
        break;
    // Every other failure shows its number; listed one by one, so that a new code is a choice.
    case Code::OutOfMemory:
    case Code::BadItemFile:
    case Code::NoThread:
    case Code::InternalError:
    case Code::DeviceIo:
    case Code::Unreadable:
    case Code::FileAccess:
        message.title = u"不明なエラー"_s;
        message.icon = ui::MessageIcon::Error;
        message.prompt = ui::texts::joinLines({
            u"不明なエラーが発生しました"_s,
            u"エラー番号 "_s + QString::number(int(failure.code)),
        });
        break;
    }
    // A malformed file says where, so that the user need not search a file of thousands of
    // lines for the one that stops the start; one that cannot be opened says which of the five
    // it is.
    if (failure.line > 0) {
        message.prompt +=
            u"\r\n"_s + failure.fileName +
            (failure.nearLine ? u" の %1 行目付近"_s : u" の %1 行目"_s).arg(failure.line);
    } else if ((failure.code == Code::Unreadable || failure.code == Code::FileAccess) &&
               !failure.fileName.isEmpty()) {
        message.prompt += u"\r\n"_s + failure.fileName + u" を開けません"_s;
    }
    return message;
}

} // namespace app
