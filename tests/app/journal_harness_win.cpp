/*
 * Keeps the journals in Qt's test-mode data folder, cleared before and after use.
 */
#include "app/journal_harness.h"

#include <QStandardPaths>

namespace {

QString editorFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/oskel-editor");
}

} // namespace

QString useTestStateFolder(const QString&)
{
    QStandardPaths::setTestModeEnabled(true);
    QDir(editorFolder()).removeRecursively();
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

void leaveTestStateFolder()
{
    // Must come before test mode ends, or editorFolder() would name the user's own folder.
    QDir(editorFolder()).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}
