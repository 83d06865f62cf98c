#pragma once

#include "data/cp932.h"
#include "data/failure.h"
#include "data/file_identity.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace ui {
class MessageBoxes;
class OriginalArea;
} // namespace ui

namespace app {

// What a save tells the recovery journal, so that a kill at any moment of it loses nothing.
class SaveListener {
public:
    virtual ~SaveListener() = default;
    // On the window thread, as the text to be saved is taken from the area. True: the listener
    // takes the save's copy of the text once the file is written (DatabaseFile::takeWrittenText).
    virtual bool textTaken() = 0;
    // On the save's own thread, before its first byte is written (for each way it tries): the
    // way, the hash of the bytes it writes and of the file's bytes as last read or written.
    // Returns once that is recorded, or cannot be.
    virtual void writing(bool inPlace, const QByteArray& hash, const QByteArray& oldHash) = 0;
    // On the save's own thread, once the file is written, before the window hears of it.
    virtual void written() = 0;
};

// special_db.txt of one program folder, and what it was when the editor last read or wrote it,
// so that a save notices when another program has changed it since.
class DatabaseFile {
public:
    explicit DatabaseFile(QString programFolder);
    // Waits for a save's worker: the file is whole before the editor goes.
    ~DatabaseFile();

    // Start-up: empties the original area, lets pending events run once, then loads
    // special_db.txt whole into it, line ends as they stand. A zero-length file gives an empty
    // area. `opened`, when given, runs once the file is open, before its long read.
    std::optional<data::Failure> load(ui::OriginalArea& area,
                                      const std::function<void()>& opened = {});

    // The Click of mnuFileSave: writes the original area's text over special_db.txt (see
    // data::writeScriptDatabase for how). Asks "保存確認" first when some characters cannot be
    // written in code page 932, then "上書き確認" when the file on disk is no longer the one
    // last read or written, and shows "保存エラー" when the file cannot be written; on success
    // the area counts as unmodified. Returns whether the file was written.
    bool save(ui::OriginalArea& area, ui::MessageBoxes& messages);

    // The same save with the encoding, the write and its sync on a thread of its own, so that
    // the window goes on answering meanwhile: the worker copies the area's text from its buffer
    // as it lies, the area's next change waiting until it has (where there is no memory for a
    // copy, the worker encodes from the buffer itself, or the window thread does), then encodes
    // and writes it; the questions are asked here. `ended(written)` runs on this thread once the
    // file is whole or the save has failed (after its "保存エラー"); it may run before this
    // returns, as it does where no thread can be had and the save runs here as save() does. From
    // the start the area counts as saved up to the text being written: an edit meanwhile leaves it
    // modified. A failure leaves it modified as it was. One save at a time: not to be called while
    // isSaving().
    void startSave(ui::OriginalArea& area, ui::MessageBoxes& messages,
                   std::function<void(bool written)> ended);
    bool isSaving() const { return bool(m_running); }
    // Blocks until the worker has written or failed; its outcome still reaches the area as an
    // event of this thread. For measuring what the window thread pays, nowhere else.
    void waitForWorker();

    // The UTF-8 the last save wrote, as its worker copied it from the area, for the listener
    // that asked for it; null when it has none (the save encoded the area's own buffer). Once.
    QByteArray takeWrittenText() { return std::exchange(m_writtenText, {}); }

    // Told of every save from now on; null for none. Not to be changed while isSaving().
    void setSaveListener(SaveListener* listener) { m_listener = listener; }

    // What special_db.txt was when it was last read or written here; nothing before that.
    const std::optional<data::FileIdentity>& lastIdentity() const { return m_last; }
    const QString& programFolder() const { return m_programFolder; }
    // The file last loaded is no code page 932 but UTF-8 (data::decodedFromUtf8).
    bool loadedUtf8() const { return m_loadedUtf8; }

    // A save's state between its steps; named here for the steps of the source file alone.
    struct Prepared;
    struct Outcome;
    struct Running;

private:
    std::shared_ptr<Prepared> prepare() const;
    static void encodeInPlace(Prepared& prepared, const ui::OriginalArea& area);
    bool take(Prepared& prepared, Outcome outcome, ui::MessageBoxes& messages);
    void runOnWorker(std::shared_ptr<Prepared> prepared);
    void workerDone(Outcome outcome);

    QString m_programFolder;
    std::optional<data::FileIdentity> m_last;
    bool m_loadedUtf8 = false;
    SaveListener* m_listener = nullptr;
    QByteArray m_writtenText;
    // Receives the worker's outcome on the window thread; gone with the file, so that an
    // outcome that comes later is dropped.
    QObject m_receiver;
    std::unique_ptr<Running> m_running;
    // Declared last: joined before anything the worker's outcome would reach goes.
    std::jthread m_worker;
};

} // namespace app
