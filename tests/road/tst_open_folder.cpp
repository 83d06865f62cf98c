#include "support/modal_answerer.h"
#include "support/test_registry.h"

#include "road/road_folder.h"
#include "road/window_driver.h"

#include "app/editor.h"
#include "app/folder_menu.h"
#include "qtui/window_settings.h"

#include <QFileDialog>
#include <QMenu>
#include <Qsci/qsciscintilla.h>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QString canonical(const QString& path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

// ファイルを開く and 最近使ったフォルダ in the window: another folder goes to an editor of its own
// (here the starter is the test's, which notes the folder), and this window keeps its database
// and its edits whatever the folder chosen holds.
class OpenFolderTest : public QObject {
    Q_OBJECT

private slots:
    // The folder dialog as Qt draws it, which the answerer fills in: Windows' own is no widget.
    void initTestCase() { QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void init()
    {
        m_editor = std::make_unique<app::Editor>(m_here.path());
        m_driver = std::make_unique<WindowDriver>(*m_editor);
        m_driver->start();
        m_settings = std::make_unique<qtui::WindowSettings>(m_settingsDir.filePath(u"s.ini"_s));
        m_settings->setRecentFolders({});
        m_started.clear();
        m_menu = std::make_unique<app::FolderMenu>(
            m_editor->window(), m_editor->messages(), canonical(m_here.path()), *m_settings,
            app::FolderMenu::AskFolder{}, [this](const QString& folder) {
                m_started << folder;
                return true;
            });
        // An edit not saved: nothing below may ask about it or lose it.
        m_editor->window().originalAreaWidget()->insert(u"// 未保存\r\n"_s);
        QVERIFY(m_editor->window().originalArea().isModified());
    }
    void cleanup()
    {
        m_menu.reset();
        m_driver.reset();
        m_editor.reset();
    }

    // The folder dialog answered with `folder`: the one box the user meets after it, if any.
    void openFolder_data()
    {
        QTest::addColumn<QString>("without");
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("box");
        QTest::newRow("a database folder") << QString() << true << QString();
        QTest::newRow("no special_db.txt")
            << u"special_db.txt"_s << false
            << u"ファイルオープンエラー:special_db.txtを %1 へ用意して下さい"_s;
        QTest::newRow("no skill table")
            << u"skillnametable.dat"_s << false
            << u"ファイルオープンエラー:skillnametable.datを %1 へ用意して下さい"_s;
    }
    void openFolder()
    {
        QFETCH(QString, without);
        QFETCH(bool, started);
        QFETCH(QString, box);
        RoadFolder there;
        if (!without.isEmpty())
            QVERIFY(QFile::remove(there.path() + u'/' + without));
        const QString native = QDir::toNativeSeparators(canonical(there.path()));

        ModalAnswerer dialog;
        dialog.finish(QDialog::Accepted, [&](QWidget* modal) {
            auto* folders = qobject_cast<QFileDialog*>(modal);
            QVERIFY(folders);
            folders->setDirectory(there.path());
        });
        ModalAnswerer message;
        if (!box.isEmpty())
            message.answer(QMessageBox::Ok);
        m_editor->window().actionFor(u"munFileOpen"_s)->trigger();
        QCOMPARE(dialog.answered(), 1);
        if (box.isEmpty()) {
            QCoreApplication::processEvents();
            QCOMPARE(message.answered(), 0);
        } else {
            QTRY_COMPARE(message.answered(), 1);
            QCOMPARE(message.lastTitle(), box.section(u':', 0, 0));
            QVERIFY2(message.lastText().endsWith(box.section(u':', 1).arg(native)),
                     qPrintable(message.lastText()));
        }
        QCOMPARE(m_started, started ? QStringList{canonical(there.path())} : QStringList());
        QCOMPARE(m_settings->recentFolders(),
                 started ? QStringList({canonical(there.path()), canonical(m_here.path())})
                         : QStringList{canonical(m_here.path())});
        // This window: its database and its edit as they were.
        QVERIFY(m_editor->window().originalArea().isModified());
        QCOMPARE(m_editor->programFolder(), m_here.path());
    }

    // A folder of the list that has gone since: said when picked, and no longer listed.
    void aRecentFolderGoneIsSaidAndForgotten()
    {
        QString gone;
        {
            RoadFolder there;
            gone = canonical(there.path());
            m_menu->open(gone, false);
        }
        QCOMPARE(m_settings->recentFolders().first(), gone);
        emit m_editor->window().findChild<QMenu*>(u"MunFile"_s)->aboutToShow();
        QList<QAction*> entries = m_menu->recentMenu()->actions();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.first()->text(), QDir::toNativeSeparators(gone));

        ModalAnswerer message;
        message.answer(QMessageBox::Ok);
        entries.first()->trigger();
        QCOMPARE(message.answered(), 1);
        QCOMPARE(message.lastTitle(), u"フォルダエラー"_s);
        QVERIFY(message.lastText().contains(QDir::toNativeSeparators(gone)));
        QCOMPARE(m_settings->recentFolders(), QStringList{canonical(m_here.path())});
        QCOMPARE(m_started, QStringList{gone});
    }

    // At most eight, the latest first, each once; this window's own folder starts nothing.
    void theListIsBounded()
    {
        std::vector<std::unique_ptr<RoadFolder>> folders;
        for (int i = 0; i < 10; ++i) {
            folders.push_back(std::make_unique<RoadFolder>());
            m_menu->open(folders.back()->path(), false);
        }
        m_menu->open(folders.at(5)->path(), false);
        m_menu->open(m_here.path(), false);
        const QStringList listed = m_settings->recentFolders();
        QCOMPARE(listed.size(), qtui::WindowSettings::kRecentFolders);
        QCOMPARE(listed.at(0), canonical(m_here.path()));
        QCOMPARE(listed.at(1), canonical(folders.at(5)->path()));
        QCOMPARE(listed.at(2), canonical(folders.at(9)->path()));
        QCOMPARE(m_started.size(), 11);
        QVERIFY(!m_started.contains(canonical(m_here.path())));
    }

private:
    RoadFolder m_here;
    QTemporaryDir m_settingsDir;
    std::unique_ptr<app::Editor> m_editor;
    std::unique_ptr<WindowDriver> m_driver;
    std::unique_ptr<qtui::WindowSettings> m_settings;
    std::unique_ptr<app::FolderMenu> m_menu;
    QStringList m_started;
};

EDITOR_TEST(OpenFolderTest)

#include "tst_open_folder.moc"
