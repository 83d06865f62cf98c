#include "app/single_instance.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The cases where copies hand over stand in tst_single_instance_unix.cpp.

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void aCopyInAnotherFolderIsAnotherProgram()
    {
        app::SingleInstance here(m_folder.filePath(u"a/oskel_editor"_s));
        app::SingleInstance there(m_folder.filePath(u"b/oskel_editor"_s));
        QVERIFY(here.claim());
        QVERIFY(there.claim());
        QVERIFY(here.socketPath() != there.socketPath());
    }

    // Two in one thread too: on Windows the thread that owns a mutex may take it again.
    void theFirstClaimHoldsUntilItEnds()
    {
        const QString program = m_folder.filePath(u"c/oskel_editor"_s);
        {
            app::SingleInstance first(program);
            QVERIFY(first.claim());
            app::SingleInstance second(program);
            QVERIFY(!second.claim());
        }
        app::SingleInstance next(program);
        QVERIFY(next.claim());
    }

private:
    QTemporaryDir m_folder;
};

EDITOR_TEST(SingleInstanceTest)

#include "tst_single_instance.moc"
