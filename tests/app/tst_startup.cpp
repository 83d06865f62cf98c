#include "app/caption.h"
#include "app/database_file.h"
#include "app/startup.h"
#include "app/startup_error.h"
#include "support/memory_original_area.h"
#include "support/test_registry.h"
#include "ui/dazezer_av.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using catalogue::EffectCode;

namespace {

// The DatabaseFile lives only for this call, so the tests judge a load by what is left in the form
// and the area and by the returned failure.
std::optional<data::Failure> loadAll(const QString& programFolder, ui::DazezerAv& form,
                                     ui::OriginalArea& area)
{
    app::DatabaseFile database(programFolder);
    return app::loadAll(database, form, area);
}

} // namespace

class CaptionTest : public QObject {
    Q_OBJECT

private slots:
    void composedCaption_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("version");
        QTest::newRow("1.2") << 1 << 2 << u"1.02"_s;
        QTest::newRow("minor 0") << 1 << 0 << u"1.00"_s;
        // The minor number gets a single 0 in front whatever its length, not padding to two
        // digits: 2 gives 02, 0 gives 00 and 12 gives 012.
        QTest::newRow("minor 12") << 1 << 12 << u"1.012"_s;
        QTest::newRow("major 10") << 10 << 3 << u"10.03"_s;
    }

    void composedCaption()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, version);
        QCOMPARE(app::composedCaption(major, minor),
                 u"Oskel VevorovUvizoved Editor(ZerizIvor)  Version. "_s + version +
                     u"(テスト版)"_s);
    }

    // Calling without arguments must give the same text as major 1 and minor 2, so this
    // expectation has to change together with the build's version.
    void thisBuildIsVersionOnePointTwo()
    {
        QCOMPARE(app::composedCaption(),
                 u"Oskel VevorovUvizoved Editor(ZerizIvor)  Version. 1.02(テスト版)"_s);
    }
};
EDITOR_TEST(CaptionTest)

class StartupTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Qt Test calls init before each test function and each data row. emplace destroys the
        // previous folder, which deletes it from disk, and then makes an empty one.
        m_folder.emplace();
        const QDir complete(u"" FIXTURE_DIR "/data/complete"_s);
        for (const QString& name : complete.entryList(QDir::Files))
            QVERIFY(QFile::copy(complete.filePath(name), m_folder->filePath(name)));
    }

    void loadsEverythingWithNothingSelected()
    {
        ui::DazezerAv form;
        MemoryOriginalArea area;
        QCOMPARE(loadAll(m_folder->path(), form, area), std::nullopt);

        QVERIFY(area.text().startsWith(u"item 501\r\n\tevent OnUse:\r\n"_s));
        QVERIFY(!area.isModified());
        // The rows follow the loading order of the item files: two from item_consume_db.txt, one
        // from item_drop_db.txt, then two from item_equip_db.txt.
        QCOMPARE(form.List1A.rows(), (QStringList{u"赤ポーション"_s, u"橙ポーション"_s,
                                                  u"ゼロピー"_s, u"ナイフ"_s, u"綿シャツ"_s}));
        // The cancel row comes before the three skills read from the file, hence four rows.
        QCOMPARE(form.set(1).picker(EffectCode::SKILL).rows(),
                 (QStringList{u"取消"_s, u"剣修練"_s, u"ファイアー, ボルト"_s, u"ヒール"_s}));
        QVERIFY(form.Combo2A.rowCount() > 1);
        for (int set : {1, 2}) {
            QVERIFY(form.set(set).categoryPicker().rowCount() > 1);
            for (EffectCode code : catalogue::kEffectCodes)
                QVERIFY(form.set(set).picker(code).rowCount() > 0);
        }
        for (const ui::Control* control : form.controls()) {
            if (const auto* list = qobject_cast<const ui::ListControl*>(control))
                QVERIFY2(list->selectedRow() == -1, qPrintable(list->name()));
        }
    }

    // The made-up data that `make run` starts on.
    void sampleDataLoads()
    {
        ui::DazezerAv form;
        MemoryOriginalArea area;
        QCOMPARE(loadAll(u"" FIXTURE_DIR "/../../sample"_s, form, area), std::nullopt);
        QVERIFY(area.text().contains(u"item 2301\r\n"_s));
        // These counts and the name are tied to the sample files, so changing that data means
        // changing them too. The 13 skill rows include the cancel row.
        QCOMPARE(form.List1A.rowCount(), 38);
        QCOMPARE(form.List1A.row(6), u"赤ハーブ"_s);
        QCOMPARE(form.set(2).picker(EffectCode::SKILL).rowCount(), 13);
    }

    // Each failure in the order of the loading steps: the steps before it have done their work,
    // the ones after it have not run.
    void endsAtTheFirstFailureWithItsDialog_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("content"); // null: the file is removed
        QTest::addColumn<QString>("title");
        QTest::addColumn<ui::MessageIcon>("icon");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<bool>("areaLoaded");
        QTest::addColumn<int>("skillRows");
        QTest::addColumn<int>("itemRows");

        const QString open = u"ファイルオープンエラー"_s;
        const QString unknown = u"不明なエラー"_s;
        const auto missing = [](const QString& name) {
            return u"プログラム起動に必要なデータベースファイルが見つかりません\r\n"_s + name +
                   u"を実行フォルダへ用意して下さい"_s;
        };
        const QString badFormat = u"データベースファイル形式が不正です\r\n"
                                  u"未入力項目や適正値超過・入力列超過などが\r\n"
                                  u"データベース内に存在するとプログラムを起動出来ません"_s;
        const auto numbered = [](int code) {
            return u"不明なエラーが発生しました\r\nエラー番号 "_s + QString::number(code);
        };
        const auto warning = ui::MessageIcon::Exclamation;
        const auto error = ui::MessageIcon::Error;

        // The last three values show how far loading got. The script database is read first, so
        // its absence leaves the area empty and both lists without rows.
        QTest::newRow("special_db.txt missing")
            << u"special_db.txt"_s << QByteArray() << open << warning
            << missing(u"special_db.txt"_s) << false << 0 << 0;
        // The area is filled by now, and the picker already holds its cancel row though no skill
        // could be read.
        QTest::newRow("skillnametable.dat missing")
            << u"skillnametable.dat"_s << QByteArray() << open << warning
            << missing(u"skillnametable.dat"_s) << true << 1 << 0;
        QTest::newRow("skill record cut")
            << u"skillnametable.dat"_s << "A,a,1\r\nB,b\r\n"_ba << open << error
            << badFormat + u"\r\nskillnametable.dat の 2 行目"_s << true << 2 << 0;
        QTest::newRow("item_consume_db.txt missing")
            << u"item_consume_db.txt"_s << QByteArray() << open << warning
            << missing(u"item_consume_db.txt"_s) << true << 4 << 0;
        QTest::newRow("item line without a comma")
            << u"item_drop_db.txt"_s << "// note\r\n\r\nabc\r\n"_ba << unknown << error
            << numbered(9) + u"\r\nitem_drop_db.txt の 3 行目"_s << true << 4 << 2;
        QTest::newRow("item_equip_db.txt missing")
            << u"item_equip_db.txt"_s << QByteArray() << open << warning
            << missing(u"item_equip_db.txt"_s) << true << 4 << 3;
    }

    void endsAtTheFirstFailureWithItsDialog()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(ui::MessageIcon, icon);
        QFETCH(QString, prompt);
        QFETCH(bool, areaLoaded);
        QFETCH(int, skillRows);
        QFETCH(int, itemRows);

        const QString path = m_folder->filePath(fileName);
        QVERIFY(QFile::remove(path));
        // A null content leaves the file missing; otherwise the file is written anew with just
        // these bytes.
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }

        ui::DazezerAv form;
        MemoryOriginalArea area;
        const std::optional<data::Failure> failure = loadAll(m_folder->path(), form, area);
        QVERIFY(failure);
        const ui::Message message = app::startupErrorMessage(*failure);
        QCOMPARE(message.title, title);
        QCOMPARE(message.icon, icon);
        QCOMPARE(message.buttons, ui::MessageButtons::Ok);
        QCOMPARE(message.prompt, prompt);

        QCOMPARE(!area.text().isEmpty(), areaLoaded);
        QCOMPARE(form.set(2).picker(EffectCode::SKILL).rowCount(), skillRows);
        QCOMPARE(form.List1A.rowCount(), itemRows);
        // The catalogue comes last: no failure leaves it filled.
        QCOMPARE(form.Combo2A.rowCount(), 0);
    }

    void otherFailuresShowTheirNumber_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("more"); // the lines after the number
        QTest::newRow("not allowed to read") << 70 << u"\r\nspecial_db.txt を開けません"_s;
        QTest::newRow("read stopped short") << 57 << QString();
        QTest::newRow("item line table full") << 9 << QString();
    }

    void otherFailuresShowTheirNumber()
    {
        QFETCH(int, code);
        QFETCH(QString, more);
        const ui::Message message =
            app::startupErrorMessage({data::FailureCode(code), u"special_db.txt"_s});
        QCOMPARE(message.title, u"不明なエラー"_s);
        QCOMPARE(message.icon, ui::MessageIcon::Error);
        QCOMPARE(message.prompt,
                 u"不明なエラーが発生しました\r\nエラー番号 "_s + QString::number(code) + more);
    }

    void directoryInTheScriptDatabasesPlace()
    {
        const QString path = m_folder->filePath(u"special_db.txt"_s);
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        ui::DazezerAv form;
        MemoryOriginalArea area;
        const std::optional<data::Failure> failure = loadAll(m_folder->path(), form, area);
        QVERIFY(failure);
        QCOMPARE(app::startupErrorMessage(*failure).prompt,
                 u"不明なエラーが発生しました\r\nエラー番号 75\r\nspecial_db.txt を開けません"_s);
    }

private:
    std::optional<QTemporaryDir> m_folder;
};
EDITOR_TEST(StartupTest)

#include "tst_startup.moc"
