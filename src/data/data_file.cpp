#include "data/data_file.h"

#include "data/data_file_p.h"

#include <QFile>
#include <QFileInfo>

namespace data {

QString dataFilePath(const QString& programFolder, const QString& fileName)
{
    return programFolder + u'/' + fileName;
}

std::optional<Failure> openDataFile(const QString& programFolder, const QString& fileName,
                                    QFile& file, qint64& length)
{
    const QString path = dataFilePath(programFolder, fileName);
    const QFileInfo info(path);
    if (!info.exists())
        return Failure{FailureCode::FileMissing, fileName};

    // Qt reports every failed open as an open error, whatever the cause, so the cause is told
    // apart here: a folder in the file's place is no file to read, and a file that this user
    // may not read gets the number of its own. So does anything else that is no file of the
    // disk (a named pipe, a device, a socket), which is never even opened when it is seen
    // beforehand: an open would wake a writer that waits at a pipe.
    if (info.isDir())
        return Failure{FailureCode::FileAccess, fileName};
    if (!info.isFile())
        return Failure{FailureCode::Unreadable, fileName};
    // What stood there may have been replaced since: the open itself refuses what is no file,
    // and the length is the one that the opened file announces.
    switch (openRegularFile(path, file, length)) {
    case DataFileOpen::Opened:
        return std::nullopt;
    case DataFileOpen::Missing:
        return Failure{FailureCode::FileMissing, fileName};
    case DataFileOpen::Directory:
    case DataFileOpen::Failed:
        break;
    case DataFileOpen::NotAFile:
    case DataFileOpen::NotPermitted:
        return Failure{FailureCode::Unreadable, fileName};
    }
    return Failure{FailureCode::FileAccess, fileName};
}

bool readExactly(QIODevice& device, char* data, qint64 length)
{
    for (qint64 done = 0; done < length;) {
        const qint64 got = device.read(data + done, length - done);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}

std::optional<Failure> readDataFile(const QString& programFolder, const QString& fileName,
                                    QByteArray& bytes)
{
    QFile file;
    qint64 length = 0;
    if (std::optional<Failure> failure = openDataFile(programFolder, fileName, file, length))
        return failure;
    bytes = QByteArray(length, Qt::Uninitialized);
    if (!readExactly(file, bytes.data(), length))
        return Failure{FailureCode::DeviceIo, fileName};
    return std::nullopt;
}

} // namespace data
