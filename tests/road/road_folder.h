/*
 * Copies the fixture files into a temporary folder, so that a test can let the program change them
 * and compare bytes() with the untouched fixtureBytes(). A file that cannot be copied, read or
 * written ends the whole test process through qFatal.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A program folder holding copies of the made-up data files of the road.
class RoadFolder {
public:
    RoadFolder()
    {
        const QDir fixture(QStringLiteral(FIXTURE_DIR "/road"));
        for (const QString& name :
             {QStringLiteral("special_db.txt"), QStringLiteral("item_consume_db.txt"),
              QStringLiteral("item_drop_db.txt"), QStringLiteral("item_equip_db.txt"),
              QStringLiteral("skillnametable.dat")})
            if (!QFile::copy(fixture.filePath(name), m_dir.filePath(name)))
                qFatal("cannot copy %s", qPrintable(name));
    }

    QString path() const { return m_dir.path(); }
    QByteArray bytes(const QString& name) const { return readAll(m_dir.filePath(name)); }

    // Replaces the whole file, creating it if absent; a short write counts as a failure.
    void write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(m_dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(name));
    }

    static QByteArray fixtureBytes(const QString& name)
    {
        return readAll(QStringLiteral(FIXTURE_DIR "/road/") + name);
    }

private:
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(path));
        return file.readAll();
    }

    // Deletes the folder with this object, so whatever works on path() has to go first.
    QTemporaryDir m_dir;
};
