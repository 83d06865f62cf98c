#include "data/journal_file.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

namespace data {

QString journalFileName(const QString& canonicalDatabasePath)
{
    const QByteArray hash =
        QCryptographicHash::hash(canonicalDatabasePath.toUtf8(), QCryptographicHash::Sha256);
    return u"special_db-"_s + QString::fromLatin1(hash.toHex().left(32)) + u".journal"_s;
}

} // namespace data
