// Scale benchmark: a made-up script database of several megabytes and full item files, loaded
// through the editor's real start-up, then the operations a user repeats on it.
//
//   bench_editor generate DIR [MEGABYTES]   write the made-up data files into DIR
//   bench_editor run DIR                    start-up, locate, append, save; prints milliseconds
//
// Run it through bench/run.sh, which also measures the whole process with /usr/bin/time -v.

#include "app/editor.h"
#include "data/cp932.h"
#include "ui/original_area.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <Qsci/qsciscintilla.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

bool writeCp932(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(data::encodeCp932(text).bytes) >= 0;
}

// Item files at their full capacity: 999, 999 and 9,999 items, the equipment ending with the
// last item of the database so that one locate has to go all the way to its end.
bool generateItemFiles(const QString& dir, int lastEquipId)
{
    struct File {
        const char* name;
        int first;
        int count;
    };
    for (const File& f :
         {File{"item_consume_db.txt", 501, 999}, File{"item_drop_db.txt", 7001, 999},
          File{"item_equip_db.txt", lastEquipId - 9998, 9999}}) {
        QString text = u"// ベンチマーク用の架空アイテム\r\n"_s;
        for (int i = 0; i < f.count; ++i)
            text += u"0,%1,架空アイテム%1,4,%2\r\n"_s.arg(f.first + i).arg(i * 10);
        if (!writeCp932(QDir(dir).filePath(QString::fromLatin1(f.name)), text))
            return false;
    }
    QString skills;
    for (int i = 1; i <= 200; ++i)
        skills += u"BENCH_SKILL%1,架空スキル%1,10\r\n"_s.arg(i);
    return writeCp932(QDir(dir).filePath(u"skillnametable.dat"_s), skills);
}

// Returns the id of the last item written, or -1 on failure.
int generateDatabase(const QString& dir, double megabytes)
{
    const qsizetype target = qsizetype(megabytes * 1024 * 1024);
    static const QStringList effects{
        u"\tAddExtParam User VAR_STRAMOUNT 5\r\n"_s, u"\tSubAttrTolerace PROPERTY_Fire 10\r\n"_s,
        u"\tRaceAddDamage RACE_Dragon 15\r\n"_s, u"\tHealHP 15\r\n"_s, u"\t NoDispell 1\r\n"_s};
    QString text;
    text.reserve(target);
    qsizetype bytes = 0;
    int lines = 0;
    int id = 10001;
    for (; bytes < target; ++id) {
        QString block =
            u"// 架空アイテム%1 の特殊効果\r\nitem %1\r\n\tevent OnStartEquip:\r\n"_s.arg(id);
        for (int k = 0; k <= id % 3; ++k)
            block += effects[(id + k) % effects.size()];
        block += u"return\r\n\r\n"_s;
        lines += int(block.count(u'\n'));
        bytes += block.size() + 12; // the comment's kana take two bytes each
        text += block;
    }
    std::printf("special_db.txt: %d lines\n", lines);
    return writeCp932(QDir(dir).filePath(u"special_db.txt"_s), text) ? id - 1 : -1;
}

long peakResidentKilobytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void report(const char* what, const QElapsedTimer& timer)
{
    std::printf("%-32s %8.1f ms\n", what, double(timer.nsecsElapsed()) / 1e6);
}

int run(const QString& dir)
{
    QElapsedTimer timer;
    timer.start();
    app::Editor editor(dir);
    report("window built", timer);

    timer.restart();
    if (const auto failure = editor.load()) {
        std::printf("start-up failed with code %d (%s)\n", failure->code,
                    qPrintable(failure->fileName));
        return 1;
    }
    report("start-up loading steps", timer);

    ui::DazezerAv& form = editor.form();
    ui::OriginalArea& area = editor.window().originalArea();
    std::printf("original area: %d characters, item list: %d rows\n", area.length(),
                form.List1A.rowCount());

    timer.restart();
    form.List1A.choose(form.List1A.rowCount() - 1); // found near the end of the database
    report("locate an item near the end", timer);
    std::printf("  %s\n", qPrintable(form.Label1A.caption()));

    timer.restart();
    form.List1A.choose(0); // not in the database: the whole text is searched
    report("locate a missing item", timer);

    // What a keystroke costs at the end of the text, where the user adds new blocks.
    QsciScintilla* scintilla = editor.window().originalAreaWidget();
    constexpr int keystrokes = 50;
    timer.restart();
    for (int i = 0; i < keystrokes; ++i) {
        scintilla->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        scintilla->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, 1UL, "x");
    }
    QCoreApplication::processEvents();
    std::printf("%-32s %8.2f ms\n", "one keystroke at the end",
                double(timer.nsecsElapsed()) / 1e6 / keystrokes);

    timer.restart();
    area.append(u"item 501\r\n\tevent OnConsume:\r\n\tHealHP 15\r\nreturn\r\n\r\n"_s);
    report("append a block", timer);

    timer.restart();
    if (!editor.save())
        return 1;
    report("save", timer);

    std::printf("peak resident memory: %ld kB\n", peakResidentKilobytes());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "generate") == 0) {
        QCoreApplication application(argc, argv);
        const QString dir = QString::fromLocal8Bit(argv[2]);
        const double megabytes = argc >= 4 ? QByteArray(argv[3]).toDouble() : 7.4;
        QDir().mkpath(dir);
        const int lastId = generateDatabase(dir, megabytes);
        return lastId > 0 && generateItemFiles(dir, lastId) ? 0 : 1;
    }
    if (argc >= 3 && qstrcmp(argv[1], "run") == 0) {
        QApplication application(argc, argv);
        return run(QString::fromLocal8Bit(argv[2]));
    }
    std::fprintf(stderr, "usage: bench_editor generate DIR [MEGABYTES] | run DIR\n");
    return 2;
}
