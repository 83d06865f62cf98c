// oskel_check [--english] [--strict] [--severity=LEVEL] [--all] [FOLDER]: the editor's check of
// special_db.txt, for a server's own scripts (a pre-commit hook, a CI step). Reads the files as
// the editor's start-up does, prints one line per finding as compilers do, and says by its exit
// status whether the database may go live.

#include "app/startup_error.h"
#include "check/database_checker.h"
#include "data/data_file.h"
#include "data/later_files.h"
#include "data/script_database.h"
#include "oskel_check/console_text.h"
#include "oskel_check/finding_filter.h"
#include "oskel_check/shown_path.h"
#include "script/line_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The exit statuses.
constexpr int kClean = 0;
constexpr int kFound = 1;
constexpr int kUnreadable = 2;

// How many characters of findings are written at once.
constexpr qsizetype kLinesWritten = qsizetype(1) << 15;

const QString kHelpJapanese =
    uR"(使い方: oskel_check [--english] [--strict] [--severity=レベル] [--all] [フォルダ]

フォルダ (省略時は現在のフォルダ) の special_db.txt を、エディタの起動時と同じく
アイテムファイル (item_consume_db.txt, item_drop_db.txt, item_equip_db.txt) と
skillnametable.dat と共に読み込んで検査し、見つけた事を一件一行で書きます:

  フォルダ/special_db.txt:行:桁: error|warning|note: 種類: 内容

ファイル名の前には、指定したフォルダをそのまま付けます (省略時は special_db.txt のみ)。

種類:
  missing-return        (error)   return で終わらないイベント
  unclosed-comment      (error)   閉じられていない /* コメント
  unbalanced-if         (error)   endif の無い if、endwhile の無い while など
  duplicate-item        (warning) 同じアイテムの二つ目のブロック
  unknown-event         (warning) イベント表に無いイベント名
  likely-misspelling    (warning) 効果の一覧の語に一字違いで、二回以下しか使われない語
  unknown-item          (note)    どのアイテムファイルにも無いアイテム
  outside-block         (note)    どのブロックのイベントにも属さない行
  unreadable-bytes      (note)    コードページ932で読めないバイト
  unwritable-character  (note)    コードページ932で保存出来ない文字

  --english         内容を英語で書きます
  --strict          warning も失敗として扱います
  --severity=レベル レベルより軽いものを書きません: error (error のみ)、warning (error と
                    warning)、note (全て、既定)
  --all             同じ種類の note が 100 件を超えても全て書きます (既定では 101 件目からを
                    「同じ種類の情報が他に … 件あります」の一行にまとめます)
  --help            この説明を表示します

最後に標準エラー出力へ書く件数は、書かなかったものも含めた全ての件数です
(書かなかったものがあればその数も添えます)。

終了コード: 0 error 無し (--strict では warning も無し)、1 error 有り
(--strict では warning 有りも)、2 ファイルを読めない (エディタの起動エラーと同じ内容を表示)、
または引数が不正。--severity と --all は終了コードを変えません。
)"_s;

const QString kHelpEnglish =
    uR"(Usage: oskel_check [--english] [--strict] [--severity=LEVEL] [--all] [FOLDER]

Reads special_db.txt of FOLDER (the current folder by default) together with its item files
(item_consume_db.txt, item_drop_db.txt, item_equip_db.txt) and skillnametable.dat, exactly as
the editor's start-up reads them, checks it and prints one line per finding:

  FOLDER/special_db.txt:LINE:COLUMN: error|warning|note: KIND: message

The file is named with FOLDER as it was given (without FOLDER, special_db.txt alone).

Kinds:
  missing-return        (error)   an event that does not end in return
  unclosed-comment      (error)   a /* comment that is never closed
  unbalanced-if         (error)   if without endif, while without endwhile, and so on
  duplicate-item        (warning) a second block for the same item header
  unknown-event         (warning) an event name that is not in the event table
  likely-misspelling    (warning) a word one edit from a catalogue keyword, used at most twice
  unknown-item          (note)    an item header that is in none of the item files
  outside-block         (note)    a line that belongs to no event of any block
  unreadable-bytes      (note)    bytes that code page 932 cannot read
  unwritable-character  (note)    characters that code page 932 cannot save

  --english         messages in English (Japanese by default)
  --strict          warnings fail the check too
  --severity=LEVEL  leave out what is below LEVEL: error (errors only), warning (errors and
                    warnings), note (everything, the default)
  --all             every note, however many of one kind (by default, after the first 100 notes
                    of a kind, one line says "N more like this")
  --help            this text

The counts written last, to standard error, count every finding, also those not written (and
say how many were not).

Exit status: 0 no error (with --strict, no warning either); 1 errors (with --strict, warnings
too); 2 the files cannot be read (with the editor's own start-up message for the failure), or
the arguments are wrong. --severity and --all do not change it.
)"_s;

void print(std::FILE* stream, const QString& text)
{
    oskelcheck::writeText(stream, text);
}

// The editor's start-up dialog for the failure, as lines, after the file's path.
int unreadable(const QString& folderArgument, const data::Failure& failure)
{
    const ui::Message message = app::startupErrorMessage(failure);
    QString text = message.prompt;
    text.replace(u"\r\n"_s, u"\n"_s);
    print(stderr, u"%1: %2\n%3\n"_s.arg(oskelcheck::shownPath(folderArgument, failure.fileName),
                                        message.title, text));
    return kUnreadable;
}

// What the run made is left for the system to take back at the exit, at once: a large
// database's half a million texts and its tens of megabytes given back piece by piece would
// take longer than writing them. Held from here, none of it is lost memory.
struct LeftToExit {
    QList<check::Finding> findings;
    QByteArray text;
    std::unique_ptr<check::DatabaseCheck> check;
};

void leaveToExit(LeftToExit left)
{
    static LeftToExit* const kept = new LeftToExit;
    *kept = std::move(left);
}

int usageError(bool english)
{
    print(stderr, english
                      ? u"oskel_check: unknown arguments; see oskel_check --help\n"_s
                      : u"oskel_check: 引数が不正です (oskel_check --help を参照して下さい)\n"_s);
    return kUnreadable;
}

// The level of `--severity=LEVEL`, by the words the output writes.
std::optional<check::Severity> severityNamed(QStringView name)
{
    for (const check::Severity severity :
         {check::Severity::Error, check::Severity::Warning, check::Severity::Note})
        if (name == check::severityName(severity))
            return severity;
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().sliced(1);
    const bool english = arguments.removeAll(u"--english"_s) > 0;
    const bool strict = arguments.removeAll(u"--strict"_s) > 0;
    const check::Language language = english ? check::Language::English : check::Language::Japanese;
    if (arguments.removeAll(u"--help"_s) > 0) {
        print(stdout, english ? kHelpEnglish : kHelpJapanese);
        return kClean;
    }
    const bool all = arguments.removeAll(u"--all"_s) > 0;
    check::Severity least = check::Severity::Note;
    bool severityKnown = true;
    const QString severityOption = u"--severity="_s;
    arguments.removeIf([&](const QString& argument) {
        if (argument != QStringView(severityOption).chopped(1) &&
            !argument.startsWith(severityOption))
            return false;
        const auto named = severityNamed(
            QStringView(argument).sliced(qMin(argument.size(), severityOption.size())));
        if (named)
            least = *named;
        else
            severityKnown = false;
        return true;
    });
    if (!severityKnown) {
        print(stderr, english ? u"oskel_check: --severity takes error, warning or note\n"_s
                              : u"oskel_check: --severity には error、warning、note のどれかを"
                                u"指定して下さい\n"_s);
        return usageError(english);
    }
    if (arguments.size() > 1 || (!arguments.isEmpty() && arguments[0].startsWith(u"--"_s)))
        return usageError(english);
    // As typed, for the names in the output; the files are read from the absolute path.
    const QString folderArgument = arguments.value(0);
    const QString folder = QDir(arguments.value(0, u"."_s)).absolutePath();
    // The reading below then fails as the editor's start-up does, with its message.
    if (!QFileInfo(folder).isDir()) {
        // As the user writes it on Windows, with backslashes.
        const QString shown = QDir::toNativeSeparators(folder);
        print(stderr, english ? u"oskel_check: there is no folder %1\n"_s.arg(shown)
                              : u"oskel_check: フォルダ %1 がありません\n"_s.arg(shown));
    }

    // The files in the order of the editor's start-up, each failing as it fails there. What does
    // not fit in memory fails as the editor's start-up does too, with its number; by then what
    // the step had taken is given back, and the message has the memory it needs.
    QLatin1StringView reading = data::kScriptDatabaseFile;
    check::Counts counts;
    int leftOut = 0;
    try {
        // Checked piece by piece while the reading thread decodes the next ones straight into
        // the text: the check costs less than the reading does, and the two run side by side.
        // The check keeps words of the text, which stays where it was put. Where the room for
        // that cannot be had, the text is checked once read.
        const check::Vocabulary vocabulary{script::eventNames(), script::lineFirstWords()};
        constexpr auto decoded = check::DatabaseCheck::Origin::DecodedCp932;
        // The skill table and the item files, read beside the database once it is open, as the
        // editor's start-up reads them, the item files first where all are plain files; the
        // check learns the items as soon as they are there, and the failure told is still that
        // of the earliest step.
        data::LaterFiles later;
        check::KnownItems known;
        std::atomic<bool> itemsRead = false;
        // Where the headers of the item files are put together fails as its last file.
        const QLatin1StringView headersFile = data::kItemFiles.back();
        const auto takeHeaders = [&later, &known] {
            if (later.items.failure)
                return;
            QStringList headers;
            for (const data::ItemLine& item : later.items.items)
                headers.append(u"item "_s + item.id);
            later.items.items = {};
            known = check::KnownItems(headers);
        };
        std::jthread reader;
        const auto readBeside = [&] {
            const int plain = data::plainLaterFiles(folder);
            if (plain == 0)
                return;
            try {
                reader = std::jthread([&, plain](std::stop_token stop) {
                    if (plain < data::kLaterFiles) {
                        data::readLaterFiles(folder, later, plain, stop);
                        return;
                    }
                    data::readItemFilesFirst(folder, later, stop, [&] {
                        try {
                            takeHeaders();
                        } catch (const std::bad_alloc&) {
                            later.items.failure = {data::FailureCode::OutOfMemory, headersFile};
                        }
                        itemsRead.store(true, std::memory_order_release);
                    });
                    // Only the table's failure matters here; its records go on this thread.
                    later.skills.records = {};
                });
            } catch (const std::system_error&) {
                // No second thread to be had: the files are read after the database.
            }
        };
        QByteArray text;
        std::unique_ptr<check::DatabaseCheck> checking;
        bool itemsGiven = false;
        const auto follow = [&](QByteArrayView soFar, qsizetype sizeHint) {
            if (!checking)
                checking = std::make_unique<check::DatabaseCheck>(vocabulary, sizeHint, decoded);
            if (!itemsGiven && itemsRead.load(std::memory_order_acquire) && !later.items.failure) {
                checking->knowItems(std::move(known));
                itemsGiven = true;
            }
            checking->read(soFar, false);
        };
        if (const auto failure = data::readScriptDatabaseInPlace(folder, text, follow, readBeside))
            return unreadable(folderArgument, *failure);
        if (reader.joinable())
            reader.join();
        if (later.read < data::kLaterFiles)
            data::readLaterFiles(folder, later, data::kLaterFiles, {});
        if (!itemsRead) {
            reading = headersFile;
            takeHeaders();
        }
        if (const std::optional<data::Failure>& failure = later.failure())
            return unreadable(folderArgument, *failure);
        reading = data::kScriptDatabaseFile;
        if (!checking)
            checking = std::make_unique<check::DatabaseCheck>(vocabulary, text.size(), decoded);
        if (!itemsGiven)
            checking->knowItems(std::move(known));
        checking->read(text, true);
        QList<check::Finding> findings = checking->finish();
        // A few hundred lines at a time as they are made: a database of a million findings
        // would otherwise hold all of its output at once, as text and again as the console's
        // bytes, and a conversion and a write for each line cost more than making it.
        const QString prefix =
            oskelcheck::shownPath(folderArgument, QString(data::kScriptDatabaseFile)) + u':';
        QString lines;
        const auto write = [&lines](QStringView first, QStringView second) {
            lines.append(first).append(second).append(u'\n');
            if (lines.size() >= kLinesWritten) {
                print(stdout, lines);
                lines.truncate(0);
            }
        };
        oskelcheck::FindingFilter filter(least, all);
        for (const check::Finding& finding : findings)
            if (filter.shows(finding))
                write(prefix, check::formatFinding(finding, language));
        for (const QString& line : filter.foldedLines(language))
            write(prefix, u' ' + line);
        print(stdout, lines);
        counts = check::countFindings(findings);
        leftOut = filter.leftOut();
        leaveToExit({std::move(findings), std::move(text), std::move(checking)});
    } catch (const std::bad_alloc&) {
        return unreadable(folderArgument, {data::FailureCode::OutOfMemory, reading});
    }
    // Every finding is counted, so that the counts explain the exit status whatever was left out.
    QString countsLine = check::formatCounts(counts, language);
    if (leftOut > 0)
        countsLine += english ? u" (%1 not shown)"_s.arg(leftOut)
                              : u" (うち %1 件は表示していません)"_s.arg(leftOut);
    print(stderr, countsLine + u'\n');
    return counts.errors > 0 || (strict && counts.warnings > 0) ? kFound : kClean;
}
