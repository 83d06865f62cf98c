/*
 * Works out journal names from paths: the live name from a hash of the database's path, and a
 * dated one for a journal set aside.
 */
#include "data/journal_file.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace data {

namespace {

constexpr QStringView kSuffix(u".journal");

QString stemOf(const QString& journalPath)
{
    return journalPath.endsWith(kSuffix) ? journalPath.chopped(kSuffix.size()) : journalPath;
}

} // namespace

bool sameDatabasePath(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

QString journalFileName(const QString& canonicalDatabasePath)
{
#ifdef Q_OS_WIN
    // Folded so that spellings sameDatabasePath() takes as equal share one journal.
    const QString key = canonicalDatabasePath.toCaseFolded();
#else
    const QString& key = canonicalDatabasePath;
#endif
    // Half of the digest is used, 32 hex digits; isLiveJournalName() expects exactly that many.
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return u"special_db-"_s + QString::fromLatin1(hash.toHex().left(32)) + u".journal"_s;
}

QString asideJournalPath(const QString& journalPath)
{
    const QString stem = stemOf(journalPath);
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString aside = u"%1.%2.journal"_s.arg(stem, stamp);
    // exists() follows links and is false for a dangling one, hence the second test. A second
    // journal in the same second gets "-2" after the stamp.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = u"%1.%2-%3.journal"_s.arg(stem, stamp).arg(n);
    return aside;
}

bool isLiveJournalName(const QString& name)
{
    // special_db-<hash>.journal, or the same with "-u<user>" of ownJournalPath().
    static const QRegularExpression live(u"^special_db-[0-9a-f]{32}(-u\\d+)?\\.journal$"_s);
    // A name set aside has its stamp between hash and suffix, so it does not match.
    return live.match(name).hasMatch();
}

} // namespace data
