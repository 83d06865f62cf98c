#include "app/single_instance.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The cases where copies meet stand in tst_single_instance_unix.cpp.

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

private:
    QTemporaryDir m_folder;
};

EDITOR_TEST(SingleInstanceTest)

#include "tst_single_instance.moc"
