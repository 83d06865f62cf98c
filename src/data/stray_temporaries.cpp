#include "data/stray_temporaries.h"

#include "data/stray_temporaries_p.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace data {

namespace {

// QTemporaryFile's letters for the six places of its name's pattern.
bool isPatternLetter(QChar character)
{
    return (character >= u'A' && character <= u'Z') || (character >= u'a' && character <= u'z');
}

constexpr qsizetype kPatternLetters = 6;

// The file QSaveFile writes: the end of the chain of symbolic links from `path`, followed as
// QSaveFile follows it, up to 128 links, or `path` itself beyond that.
QFileInfo savedFile(const QString& path)
{
    QFileInfo file(path);
    int depth = 128;
    while (--depth > 0 && file.isSymLink())
        file.setFile(file.symLinkTarget());
    return depth > 0 ? file : QFileInfo(path);
}

} // namespace

bool isStrayTemporaryName(QStringView name, QStringView fileName)
{
    if (name.size() != fileName.size() + 1 + kPatternLetters || !name.startsWith(fileName) ||
        name[fileName.size()] != u'.')
        return false;
    const QStringView letters = name.last(kPatternLetters);
    return std::all_of(letters.begin(), letters.end(), isPatternLetter);
}

int removeStrayTemporaries(const QString& path)
{
    const QFileInfo file = savedFile(path);
    const QString fileName = file.fileName();
    // A name with six X's of its own would be QTemporaryFile's pattern itself, its temporary
    // names made by changing those X's: no such name is looked for at all.
    if (fileName.isEmpty() || fileName.contains(u"XXXXXX"_s))
        return 0;
    const QString folder = file.absolutePath();
    // Every name of the folder, told apart by isStrayTemporaryName() alone, never by a name
    // filter: QDir matches a filter with a QRegularExpression, whose stack Qt keeps in a
    // thread_local object, and this runs on the save's worker, a thread of the C++ library's.
    // Where MinGW's runtime frees such a thread's thread_local memory before it runs their
    // destructors (Windows), a worker that once matched one ends by freeing what that freed
    // memory then holds.
    const QStringList candidates =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    int removed = 0;
    for (const QString& name : candidates)
        if (isStrayTemporaryName(name, fileName) &&
            stray::removeIfLeftBehind(folder, name, file.absoluteFilePath()))
            ++removed;
    return removed;
}

} // namespace data
