#include "data/data_file.h"

#include <QFile>
#include <QFileInfo>

namespace data {

QString dataFilePath(const QString& programFolder, const QString& fileName)
{
    return programFolder + u'/' + fileName;
}

std::optional<Failure> readDataFile(const QString& programFolder, const QString& fileName,
                                    QByteArray& bytes)
{
    const QString path = dataFilePath(programFolder, fileName);
    const QFileInfo info(path);
    if (!info.exists())
        return Failure{kFileMissing, fileName};
    const qint64 length = info.size();

    // Qt reports every failed open as an open error, whatever the cause, so the cause is told
    // apart here: a folder in the file's place is no file to read, and a file that this user
    // may not read gets the number of its own.
    if (info.isDir())
        return Failure{kFileAccess, fileName};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const int code = info.isReadable() ? kFileAccess : kPermissionDenied;
        return Failure{code, fileName};
    }
    bytes = QByteArray(length, Qt::Uninitialized);
    qint64 done = 0;
    while (done < length) {
        const qint64 got = file.read(bytes.data() + done, length - done);
        if (got <= 0)
            return Failure{kDeviceIo, fileName};
        done += got;
    }
    return std::nullopt;
}

} // namespace data
