#include "data/script_database.h"

#include "data/cp932.h"
#include "data/data_file.h"
#include "data/piece_decoder.h"
#include "data/save_target.h"
#include "ui/message_boxes.h"
#include "ui/original_area.h"
#include "ui/texts.h"

#include <QCoreApplication>
#include <QSaveFile>

namespace data {

namespace {

// A write cut short (a full disk) counts as written as far as it went; writing the rest makes
// the system say why it stopped.
bool writeAll(QSaveFile& file, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool replaceUnencodable(const Cp932Encoded& encoded, ui::MessageBoxes& messages)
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
QString failureReason(const SaveError& error)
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

// `incomplete`: the file lost its old bytes on the way, and only the area still holds them.
void reportFailure(const SaveError& error, bool incomplete, ui::MessageBoxes& messages)
{
    QStringList lines = {u"special_db.txt を保存出来ませんでした"_s, failureReason(error)};
    if (incomplete)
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

enum class Outcome { Saved, Failed, Incomplete, OwnerRefused };

// QSaveFile writes a temporary file beside the target and renames it over the old one only
// once every byte is on disk, so a failure at any point leaves the old database whole. It
// follows symbolic links itself (a chain, a link to a file not yet there), gives the new file
// the old one's permissions, and refuses a file the user may not write. The owner and group
// are ours to keep, before anything is written.
Outcome saveByRename(const QString& path, bool replacing, const QByteArray& bytes, SaveError& error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        if (replacing && !keepOwnerAndMode(file.handle(), path))
            return Outcome::OwnerRefused;
        if (writeAll(file, bytes) && file.commit())
            return Outcome::Saved;
    }
    error = {file.error(), file.errorString()};
    file.cancelWriting();
    return Outcome::Failed;
}

Outcome saveInPlace(const QString& path, const QByteArray& bytes, SaveError& error)
{
    const std::unique_ptr<InPlaceFile> file = openInPlace(path, error);
    if (!file)
        return Outcome::Failed;
    switch (writeInPlace(*file, bytes, error)) {
    case InPlaceResult::Written:
        return Outcome::Saved;
    case InPlaceResult::OldKept:
        return Outcome::Failed;
    case InPlaceResult::Incomplete:
        return Outcome::Incomplete;
    }
    return Outcome::Failed;
}

Outcome save(SaveWay way, const QString& path, bool replacing, const QByteArray& bytes,
             SaveError& error)
{
    return way == SaveWay::Rename ? saveByRename(path, replacing, bytes, error)
                                  : saveInPlace(path, bytes, error);
}

// About the size of the text in UTF-8, from the file's length alone: Japanese text of two bytes
// a character takes three, and a script database is mostly ASCII with Japanese comments.
// Too little only makes the buffer grow once more.
qsizetype utf8SizeHint(qint64 length)
{
    return qsizetype(length + length / 6 + 4096);
}

} // namespace

std::optional<Failure> loadScriptDatabase(const QString& programFolder, ui::OriginalArea& area,
                                          const std::function<void()>& opened)
{
    area.load(QString());
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    QFile file;
    qint64 length = 0;
    if (std::optional<Failure> failure =
            openDataFile(programFolder, kScriptDatabaseFile, file, length))
        return failure;
    if (opened)
        opened();
    // Read and decoded piece by piece straight into the original area's buffer: the text never
    // stands whole in a second form beside it, and the next pieces are read and decoded while
    // the area takes one.
    PieceDecoder decoder(file, length);
    area.loadUtf8(utf8SizeHint(length),
                  [&decoder](QByteArray& piece) { return decoder.next(piece); });
    if (const std::optional<FailureCode> code = decoder.failure())
        return Failure{*code, kScriptDatabaseFile};
    return std::nullopt;
}

bool saveScriptDatabase(const QString& programFolder, ui::OriginalArea& area,
                        ui::MessageBoxes& messages)
{
    // The area's own UTF-8, read in place where it can be; no copy of the text as a QString.
    const QByteArray utf8 = area.utf8Text();
    const Cp932Encoded encoded = encodeCp932FromUtf8(utf8);
    if (encoded.unencodable > 0 && !replaceUnencodable(encoded, messages))
        return false;

    const QString path = dataFilePath(programFolder, kScriptDatabaseFile);
    SaveTargetFacts facts = inspectSaveTarget(path);
    SaveError error;
    Outcome outcome = save(chooseSaveWay(facts), path, facts.exists, encoded.bytes, error);
    // Only giving the new file away tells whether the owner can be kept. Where the system
    // refuses, the old file takes the text itself and stays whose it was.
    if (outcome == Outcome::OwnerRefused) {
        facts.ownerKeepable = false;
        outcome = save(chooseSaveWay(facts), path, facts.exists, encoded.bytes, error);
    }
    if (outcome != Outcome::Saved) {
        reportFailure(error, outcome == Outcome::Incomplete, messages);
        return false;
    }
    area.setModified(false);
    return true;
}

} // namespace data
