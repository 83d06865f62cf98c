#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>

// A tmpfs of its own on a temporary folder, mounted for one case and gone after it, also when
// the case fails. Root only: elsewhere it is not mounted.
class TmpfsFolder {
public:
    // `options` as mount -o takes them: "size=2m", say.
    explicit TmpfsFolder(const QByteArray& options)
    {
        m_mounted = m_dir.isValid() && ::mount("tmpfs", encodedPath().constData(), "tmpfs", 0,
                                               options.constData()) == 0;
    }
    ~TmpfsFolder()
    {
        if (m_mounted)
            ::umount2(encodedPath().constData(), MNT_DETACH);
    }
    TmpfsFolder(const TmpfsFolder&) = delete;
    TmpfsFolder& operator=(const TmpfsFolder&) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Mounted again in place with `flags` (MS_RDONLY, or 0 to write again); the files stay.
    bool remount(unsigned long flags)
    {
        return ::mount("tmpfs", encodedPath().constData(), "tmpfs", MS_REMOUNT | flags, nullptr) ==
               0;
    }

private:
    QByteArray encodedPath() const { return QFile::encodeName(m_dir.path()); }

    QTemporaryDir m_dir;
    bool m_mounted = false;
};
