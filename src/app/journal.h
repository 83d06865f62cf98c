#pragma once

#include "app/database_file.h"
#include "app/journal_writer.h"
#include "data/file_identity.h"
#include "data/journal_file.h"
#include "data/journal_format.h"
#include "ui/original_area.h"

#include <QObject>

#include <functional>
#include <mutex>
#include <optional>

namespace ui {
class MessageBoxes;
} // namespace ui

namespace app {

// The recovery journal of the original area's unsaved edits, for one database: kept from the
// first change after a load or save until the next successful save (or closing with "いいえ"),
// offered back at the next start-up ("復元確認") when the editor ended without either. Only the
// copy of the editor that holds the program folder uses it; without its folder, its lock or a
// thread, the editor works on without one.
class Journal final : public QObject, public ui::EditListener, public SaveListener {
    Q_OBJECT

public:
    // `identity()`: special_db.txt's identity as last loaded or saved.
    Journal(const QString& programFolder, ui::OriginalArea& area, ui::MessageBoxes& messages,
            std::function<std::optional<data::FileIdentity>()> identity);
    ~Journal() override;

    // After the loading steps of start-up, before the window is shown: offers a journal left
    // behind, then journals every change from here on.
    void startUp();

    // After a successful save, before the window shows it ended: edits made while it wrote
    // go into a journal of the text saved and those edits, which takes the old one's name by a
    // rename. `text`: the UTF-8 the save wrote, as it took it from the area (null: none given,
    // the area's text is copied instead).
    void saved(QByteArray text = {});
    // After a save that did not write the file.
    void saveFailed();
    // The user closes the window without saving.
    void discard();

    bool isActive() const { return m_active; }
    void waitUntilWritten() { m_writer.waitUntilWritten(); }

    void loaded() override;
    void changing() override;
    void inserted(qint64 position, QByteArrayView utf8, bool appended) override;
    void removing(qint64 position, qint64 length) override;

    bool textTaken() override;
    void writing(bool inPlace, const QByteArray& hash, const QByteArray& oldHash) override;
    void written() override;

private:
    void startUpSteps();
    bool takeFolder();
    void chooseNames(const QString& folder);
    void offerLeftJournal(bool writable);
    QString findMovedJournal(QString* movedFrom);
    QStringList questionLines(const data::RecoveredJournal& recovered, const QString& journal,
                              bool writable, bool* olderText);
    QStringList standingByTimes(const data::RecoveredJournal& recovered, const QString& journal,
                                bool* olderText);
    void restore(data::RecoveredJournal recovered);
    void moveAside(data::JournalFile& file);
    void endAll();
    JournalWriter::Base newBase();
    void ensureBegun();
    void snapshotNeeded(quint64 generation);
    void writeFailed();
    void trace(const QString& line);
    void tellOnce(const QString& reason);
    void tell(const QString& reason);

    QString m_databasePath;
    // Where this editor journals the database; empty when there is no folder to look in.
    QString m_journalPath;
    // Every name a journal of this database may have in the folder: the one by its path, and
    // this user's own beside it for when that is another user's.
    QStringList m_names;
    ui::OriginalArea& m_area;
    ui::MessageBoxes& m_messages;
    std::function<std::optional<data::FileIdentity>()> m_identity;

    // Held while the editor runs: no other process journals this database meanwhile.
    data::JournalFile m_lock;
    bool m_active = false;
    // Whether the journal of the text since the last load or save has been begun.
    bool m_begun = false;
    // Whether special_db.txt holds the text of the last load or save, so its bytes are the base.
    bool m_baseInFile = false;
    // The text as last saved, until the first change after the save makes it the base.
    QByteArray m_savedText;
    quint64 m_generation = 0;
    // Edits queued under m_generation.
    quint64 m_edits = 0;
    // Where the text a save takes stands in the journal, for the save's own thread.
    struct SavePoint {
        bool begun = false;
        quint64 generation = 0;
        quint64 edits = 0;
    };
    std::mutex m_savePointMutex;
    SavePoint m_savePoint;
    // The edits made since a save took its text, in the journal's records: the next journal's
    // after the text saved.
    bool m_keepingEdits = false;
    QByteArray m_editsSinceTaken;
    qint64 m_deltaSinceTaken = 0;
    quint64 m_countSinceTaken = 0;
    bool m_told = false;
    // A failure met during start-up, told once the window is up.
    bool m_starting = false;
    QString m_held;
    JournalWriter m_writer;
};

} // namespace app
