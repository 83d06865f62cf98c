/*
 * Measures the memory of one database check in a process of its own. The child loads everything
 * the check needs, restarts the kernel's peak counter, runs the check once and prints one line of
 * four words; the parent starts that child and takes the second word of the line as the result.
 */
#include "check_probe.h"

#include "startup_probe.h"

#include "check/database_checker.h"
#include "data/item_files.h"
#include "data/script_database.h"
#include "script/line_form.h"

#include <QFile>

#include <cstdio>
#include <malloc.h>

using namespace Qt::StringLiterals;

namespace bench {

int runCheckMemoryProbe(const QString& dir)
{
    QByteArray text;
    const auto take = [&text](qsizetype sizeHint,
                              const std::function<bool(QByteArray&)>& nextPiece) {
        text.reserve(sizeHint);
        while (nextPiece(text)) {
        }
    };
    if (data::readScriptDatabase(dir, take))
        return 1;
    const data::ItemList items = data::readItemFiles(dir);
    if (items.failure)
        return 1;
    QStringList headers;
    for (const data::ItemLine& item : items.items)
        headers.append(u"item "_s + item.id);
    const check::Vocabulary vocabulary{script::eventNames(), script::lineFirstWords()};

    // What the reading left free goes back to the system, and the peak starts again from here
    // (clear_refs 5 resets VmHWM), so that the peak measured is the check's alone.
    ::malloc_trim(0);
    QFile clear(u"/proc/self/clear_refs"_s);
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        return 1;
    // QFile buffers the write, so closing here gets the reset to the kernel before the baseline is
    // read.
    clear.close();
    // Text, headers and vocabulary already exist here, so the difference leaves them out; the
    // findings count towards it.
    const long before = residentKilobytes();
    const QList<check::Finding> findings = check::checkDatabase(text, vocabulary, headers);

    const long peak = peakResidentKilobytes();
    std::printf("check-memory %ld %lld %lld\n", peak - before, qlonglong(text.size()),
                qlonglong(findings.size()));
    return 0;
}

double measureCheckMemoryInChild(const QString& dir)
{
    const QList<QByteArray> words = runChild({u"check-memory"_s, dir}).value(0).split(' ');
    // A child that printed nothing yields one empty word and so -1; 2048 kB becomes 2 MiB.
    return words.size() == 4 && words[0] == "check-memory" ? words[1].toDouble() / 1024 : -1;
}

} // namespace bench
