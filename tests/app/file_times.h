#pragma once

#include <QString>

// A file's modification time, in nanoseconds since the epoch, read and set to the last unit the
// file system keeps: a test puts a rewritten file's time back exactly as it was, as a coarse
// clock or a careful tool would. One implementation per platform beside this header.
qint64 modifiedNs(const QString& path);
bool setModifiedNs(const QString& path, qint64 ns);
