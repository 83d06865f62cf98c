/*
 * Runs the checker as a child process and gathers its result, and locates, names and copies the
 * fixture folders it is run on.
 */
#include "check_command/check_run.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtGlobal>

CheckRun runCheck(const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setProgram(QStringLiteral(OSKEL_CHECK_BINARY));
    process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start();
    process.closeWriteChannel();
    CheckRun run;
    // False for a program that could not start as well as for one still running after 60 s; status
    // then stays -1 and err holds Qt's error text.
    if (!process.waitForFinished(60000)) {
        run.err = process.errorString().toUtf8();
        // Said here too, as a status compared alone would hide why there was none.
        qWarning("oskel_check did not run to its end: %s", run.err.constData());
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A crash leaves status at -1, as exitCode() means something only after a normal exit.
    if (process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = process.readAllStandardOutput().replace("\r\n", "\n");
    run.err = process.readAllStandardError().replace("\r\n", "\n");
    return run;
}

QString checkFolder(const char* name)
{
    return QStringLiteral(FIXTURE_DIR "/check_folders/") + QLatin1StringView(name);
}

QString shownFile(const QString& folderPath, const QString& fileName)
{
    return QDir::toNativeSeparators(folderPath + u'/' + fileName);
}

bool copyCheckFolder(const char* fixture, const QString& parent, const QString& name)
{
    const QDir from(checkFolder(fixture));
    const QDir to(QDir(parent).filePath(name));
    if (!to.mkpath(QStringLiteral(".")))
        return false;
    // Subfolders are not copied. QFile::copy never overwrites, so a file already there gives
    // false, and those copied before it stay.
    for (const QString& file : from.entryList(QDir::Files))
        if (!QFile::copy(from.filePath(file), to.filePath(file)))
            return false;
    return true;
}
