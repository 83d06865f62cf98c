#pragma once

#include "app/database_file.h"
#include "app/journal.h"
#include "app/test_files.h"
#include "data/cp932.h"
#include "data/journal_file.h"
#include "data/journal_format.h"
#include "qtui/scintilla_original_area.h"
#include "support/scripted_message_boxes.h"

#include <QTemporaryDir>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

#include <memory>
#include <optional>

// The journal in one process, on the real original area, started as the program starts it:
// the journal test classes derive from this and call setUp() / tearDown() around each case.

// Puts the journals under a folder of the test's own, never the user's: on Linux by
// XDG_STATE_HOME (`temporary` itself); on Windows, where they go to the local application data
// folder, by Qt's test mode, which moves that folder to its qttest folder beneath (emptied of
// the editor's folder here and again when the test ends). Returns the folder that holds
// oskel-editor. One implementation per platform beside this header.
QString useTestStateFolder(const QString& temporary);
void leaveTestStateFolder();

// "item 1" and a Japanese comment in code page 932, with a kept byte (a lone 0x82).
inline const QByteArray kLoaded =
    QByteArrayLiteral("// \x8C\x95\x82\xA0\r\nitem 1\r\n\t\x82\r\nreturn\r\n");

inline QByteArray utf8Of(const QByteArray& cp932)
{
    QByteArray utf8;
    data::decodeCp932ToUtf8(cp932, utf8);
    return utf8;
}

class JournalHarness {
protected:
    std::optional<QTemporaryDir> m_stateTemporary;
    // Where oskel-editor/journals is made.
    QString m_stateRoot;
    std::optional<QTemporaryDir> m_folder;
    std::unique_ptr<QsciScintilla> m_widget;
    std::unique_ptr<qtui::ScintillaOriginalArea> m_area;
    std::optional<app::DatabaseFile> m_database;
    ScriptedMessageBoxes m_messages;
    std::unique_ptr<app::Journal> m_journal;

    QString databasePath() const { return m_folder->filePath(QStringLiteral("special_db.txt")); }
    QString journalPath() const
    {
        return data::journalFolder().path + u'/' +
               data::journalFileName(data::databaseKeyPath(databasePath()));
    }
    data::RecoveredJournal journal() const { return data::readJournal(readFile(journalPath())); }
    // The area's text as it is now: the area hands out its buffer as it lies.
    QByteArray areaText() const
    {
        return QByteArray(m_area->utf8Text().constData(), m_area->utf8Text().size());
    }

    // Start-up as the program runs it: the load, then the journal.
    void start(bool active = true)
    {
        m_journal.reset();
        m_area.reset();
        m_widget = std::make_unique<QsciScintilla>();
        m_area = std::make_unique<qtui::ScintillaOriginalArea>(m_widget.get());
        m_database.emplace(m_folder->path());
        QCOMPARE(m_database->load(*m_area), std::nullopt);
        m_journal = std::make_unique<app::Journal>(m_folder->path(), *m_area, m_messages,
                                                   [this] { return m_database->lastIdentity(); });
        m_journal->startUp();
        QCOMPARE(m_journal->isActive(), active);
    }

    void type(const QByteArray& utf8)
    {
        m_widget->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        m_widget->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<uintptr_t>(utf8.size()),
                                utf8.constData());
        // What the window's own event loop would run next: the area's report of the insert.
        QCoreApplication::sendPostedEvents();
    }

    // Everything on the disk, including a base the writer had to ask the window thread for.
    void written()
    {
        for (int i = 0; i < 3; ++i) {
            m_journal->waitUntilWritten();
            QCoreApplication::sendPostedEvents();
        }
    }

    void setUp()
    {
        m_stateTemporary.emplace();
        m_stateRoot = useTestStateFolder(m_stateTemporary->path());
        m_folder.emplace();
        m_messages.shown.clear();
        m_messages.answers.clear();
        writeFile(databasePath(), kLoaded);
        start();
    }

    void tearDown()
    {
        m_journal.reset();
        m_area.reset();
        m_widget.reset();
        leaveTestStateFolder();
    }
};
