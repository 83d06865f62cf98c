// oskel_check [--english] [--strict] [--severity=LEVEL] [--all] [--format=FORMAT] [FOLDER]: the
// editor's check of special_db.txt, for a server's own scripts (a pre-commit hook, a CI step).
// Reads the files as the editor's start-up does, prints one line per finding as compilers do (or
// what a CI system reads), and says by its exit status whether the database may go live.

#include "app/startup_error.h"
#include "check/database_checker.h"
#include "data/data_file.h"
#include "data/later_files.h"
#include "data/script_database.h"
#include "lsp/language_server.h"
#include "oskel_check/console_text.h"
#include "oskel_check/finding_filter.h"
#include "oskel_check/finding_writer.h"
#include "oskel_check/kind_description.h"
#include "oskel_check/shown_path.h"
#include "script/line_form.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The exit statuses.
constexpr int kClean = 0;
// Given for one error or more, and under --strict for one warning or more; notes alone never lead
// here.
constexpr int kFound = 1;
// Also returned when the arguments are unusable, so 1 is left to mean that the check ran and found
// something.
constexpr int kUnreadable = 2;

const QString kHelpJapanese =
    uR"(使い方: oskel_check [--english] [--strict] [--severity=レベル] [--all] [--format=形式]
                   [フォルダ]

フォルダ (省略時は現在のフォルダ) の special_db.txt を、エディタの起動時と同じく
アイテムファイル (item_consume_db.txt, item_drop_db.txt, item_equip_db.txt) と
skillnametable.dat と共に読み込んで検査し、見つけた事を一件一行で書きます:

  フォルダ/special_db.txt:行:桁: error|warning|note: 種類: 内容

ファイル名の前には、指定したフォルダをそのまま付けます (省略時は special_db.txt のみ)。

種類:
)"_s;

const QString kHelpJapaneseOptions = uR"(
  --english         内容を英語で書きます
  --strict          warning も失敗として扱います
  --lsp             言語サーバとして標準入出力で LSP を話します (LSP 対応のエディタが起動します)
  --severity=レベル レベルより軽いものを書きません: error (error のみ)、warning (error と
                    warning)、note (全て、既定)
  --all             同じ種類の note が 100 件を超えても全て書きます (既定では 101 件目からを
                    「同じ種類の情報が他に … 件あります」の一行にまとめます)
  --format=形式     書く形式: text (上の一件一行、既定)、json (一つのオブジェクトに版、
                    読んだファイル、見つけた事の行・桁・終わりの桁・重さ・種類・内容)、
                    sarif (SARIF 2.1.0、コードスキャンの画面が読む形)、github (GitHub Actions
                    の注釈の行 ::error file=…,line=…,col=…,title=種類::内容)。どの形式でも
                    書く事と件数、終了コードは同じです
  --help            この説明を表示します

最後に標準エラー出力へ書く件数は、書かなかったものも含めた全ての件数です
(書かなかったものがあればその数も添えます)。

終了コード: 0 error 無し (--strict では warning も無し)、1 error 有り
(--strict では warning 有りも)、2 ファイルを読めない (エディタの起動エラーと同じ内容を表示)、
または引数が不正。--severity と --all は終了コードを変えません。
)"_s;

const QString kHelpEnglish =
    uR"(Usage: oskel_check [--english] [--strict] [--severity=LEVEL] [--all] [--format=FORMAT]
                   [FOLDER]

Reads special_db.txt of FOLDER (the current folder by default) together with its item files
(item_consume_db.txt, item_drop_db.txt, item_equip_db.txt) and skillnametable.dat, exactly as
the editor's start-up reads them, checks it and prints one line per finding:

  FOLDER/special_db.txt:LINE:COLUMN: error|warning|note: KIND: message

The file is named with FOLDER as it was given (without FOLDER, special_db.txt alone).

Kinds:
)"_s;

const QString kHelpEnglishOptions = uR"(
  --english         messages in English (Japanese by default)
  --strict          warnings fail the check too
  --lsp             serve the Language Server Protocol on standard input and output (for editors)
  --severity=LEVEL  leave out what is below LEVEL: error (errors only), warning (errors and
                    warnings), note (everything, the default)
  --all             every note, however many of one kind (by default, after the first 100 notes
                    of a kind, one line says "N more like this")
  --format=FORMAT   text (the lines above, the default), json (one object: the version, the
                    files read, and each finding's line, column, end column, severity, kind
                    and message), sarif (SARIF 2.1.0, as code-scanning pages read it) or
                    github (GitHub Actions' annotation lines,
                    ::error file=…,line=…,col=…,title=KIND::message); every format holds the
                    same findings, counts and exit status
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

// The kinds' lines of the help, from the words and descriptions that the SARIF log's rules have.
QString help(check::Language language)
{
    const bool japanese = language == check::Language::Japanese;
    QString text = japanese ? kHelpJapanese : kHelpEnglish;
    for (const check::Kind kind : oskelcheck::namedKinds())
        text.append(u"  "_s)
            .append(QString(check::kindName(kind)).leftJustified(22))
            .append((u'(' + check::severityName(check::severityOf(kind)) + u')').leftJustified(10))
            .append(oskelcheck::kindDescription(kind, language))
            .append(u'\n');
    return text + (japanese ? kHelpJapaneseOptions : kHelpEnglishOptions);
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
    // Of these only the failures mattered.
    data::LaterFiles later;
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

// The check as a language server: the editor that starts it gives the text, and the files
// beside the database are read from its folder.
int serveLanguageClient()
{
    lsp::ServerSetup setup{
        .vocabulary = {script::eventNames(), script::lineFirstWords()},
        .keywords = script::catalogueKeywords(),
        .failureText =
            [](const data::Failure& failure, const QString& folder) {
                const ui::Message message =
                    app::startupErrorMessage(failure, QDir::toNativeSeparators(folder));
                QString text = message.prompt;
                text.replace(u"\r\n"_s, u"\n"_s);
                return u"%1: %2\n%3"_s.arg(
                    QDir::toNativeSeparators(QDir(folder).filePath(failure.fileName)),
                    message.title, text);
            },
    };
    return lsp::serve(setup);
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
        print(stdout, help(language));
        return kClean;
    }
    if (arguments.contains(u"--lsp"_s))
        return serveLanguageClient();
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
    oskelcheck::Format format = oskelcheck::Format::Text;
    bool formatKnown = true;
    const QString formatOption = u"--format="_s;
    arguments.removeIf([&](const QString& argument) {
        if (argument != QStringView(formatOption).chopped(1) && !argument.startsWith(formatOption))
            return false;
        const auto named = oskelcheck::formatNamed(
            QStringView(argument).sliced(qMin(argument.size(), formatOption.size())));
        if (named)
            format = *named;
        else
            formatKnown = false;
        return true;
    });
    if (!formatKnown) {
        print(stderr, english ? u"oskel_check: --format takes text, json, sarif or github\n"_s
                              : u"oskel_check: --format には text、json、sarif、github のどれかを"
                                u"指定して下さい\n"_s);
        return usageError(english);
    }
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
            // Straight into the bytes the check folds; almost every id is ASCII. The items
            // themselves are left to the exit (LeftToExit).
            std::vector<std::string> headers;
            headers.reserve(size_t(later.items.items.size()));
            for (const data::ItemLine& item : later.items.items) {
                std::string& header = headers.emplace_back("item ");
                const bool ascii = std::all_of(item.id.cbegin(), item.id.cend(),
                                               [](QChar c) { return c.unicode() < 0x80; });
                if (ascii) {
                    header.reserve(header.size() + size_t(item.id.size()));
                    for (const QChar c : item.id)
                        header.push_back(char(c.unicode()));
                } else {
                    header += item.id.toStdString();
                }
            }
            known = check::KnownItems(std::move(headers));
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
        // Written as they are made: a database of a million findings would otherwise hold all
        // of its output at once, as text and again as the console's bytes.
        oskelcheck::FindingFilter filter(least, all);
        const auto writer =
            oskelcheck::FindingWriter::make(format, {language, folderArgument, folder, text});
        writer->begin();
        for (const check::Finding& finding : findings)
            if (filter.shows(finding))
                writer->write(finding);
        writer->end(filter);
        counts = check::countFindings(findings);
        leftOut = filter.leftOut();
        leaveToExit({std::move(findings), std::move(text), std::move(checking), std::move(later)});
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
