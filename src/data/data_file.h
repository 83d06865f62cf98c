#pragma once

#include "data/failure.h"

#include <QByteArray>
#include <QFile>
#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace data {

inline constexpr QLatin1StringView kScriptDatabaseFile{"special_db.txt"};
inline constexpr QLatin1StringView kSkillTableFile{"skillnametable.dat"};
inline constexpr QLatin1StringView kConsumeItemFile{"item_consume_db.txt"};
inline constexpr QLatin1StringView kDropItemFile{"item_drop_db.txt"};
inline constexpr QLatin1StringView kEquipItemFile{"item_equip_db.txt"};

// Where a data file lives: the program folder, "/" and the file name.
QString dataFilePath(const QString& programFolder, const QString& fileName);

// Opens a data file for reading, without waiting for anything, and gives the length that the
// open file announces: no more than that is to be read of it, however it grows meanwhile. A
// missing file fails here, before anything is opened; so does anything that is no regular file
// (a named pipe, a device, a socket: Unreadable, as a file this user may not read).
std::optional<Failure> openDataFile(const QString& programFolder, const QString& fileName,
                                    QFile& file, qint64& length);

// Reads `length` bytes, however many reads that takes; false when the device ends before (a
// file that shrank while it was read).
bool readExactly(QIODevice& device, char* data, qint64 length);

// Reads a data file whole into `bytes`: opened as openDataFile() opens it, then exactly the
// length it announced (DeviceIo when it ends before), and the file is closed again.
std::optional<Failure> readDataFile(const QString& programFolder, const QString& fileName,
                                    QByteArray& bytes);

} // namespace data
