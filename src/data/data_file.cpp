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

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const int code =
            file.error() == QFileDevice::PermissionsError ? kPermissionDenied : kFileAccess;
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
