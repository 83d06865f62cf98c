/*
 * Checks a newly constructed form in two ways: the set of its control names, and the state in
 * which its controls open. The names are built from the same pattern for both edit sets and every
 * effect code, then compared with what the form finds and lists. No catalogue is filled and no row
 * chosen, so the second test sees the bare defaults.
 */
#include "support/test_registry.h"
#include "ui/dazezer_av.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using catalogue::EffectCode;

class FormTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlIsFoundByItsWindowName()
    {
        ui::DazezerAv form;
        QStringList names{u"List1A"_s,     u"List1B"_s,   u"List1"_s,     u"Combo2A"_s,
                          u"List2A"_s,     u"Check2A"_s,  u"Text1TEST"_s, u"Label1A"_s,
                          u"Command1"_s,   u"Command2"_s, u"Command3"_s,  u"Command4"_s,
                          u"mnuFileSave"_s};
        // 2A belongs to set 1 and 2B to set 2. Each adds two category names, two per effect code
        // and six for the boxes, labels and checks, so k codes make 29 + 4k names in total.
        for (const QString& t : {u"2A"_s, u"2B"_s}) {
            names << u"Combo"_s + t + u"_SEL"_s << u"List"_s + t + u"_SEL"_s;
            for (EffectCode code : catalogue::kEffectCodes)
                names << u"Combo"_s + t + u'_' + effectCodeSuffix(code)
                      << u"List"_s + t + u'_' + effectCodeSuffix(code);
            for (const QString& n : {u"_1"_s, u"_2"_s})
                names << u"Text"_s + t + n << u"Label"_s + t + n << u"Check"_s + t + n;
        }
        for (const QString& name : names) {
            // Leaves the test if the name is unknown, before the next line uses the pointer.
            QVERIFY2(form.control(name), qPrintable(name));
            QCOMPARE(form.control(name)->name(), name);
        }
        // The names are distinct and all were found, so equal counts mean the form has no further
        // control. A new control must be added to the list above.
        QCOMPARE(form.controls().size(), names.size());
        QCOMPARE(form.set(2).picker(EffectCode::SKILL).name(), u"Combo2B_SKILL"_s);
        QCOMPARE(form.set(1).keywordList(EffectCode::ETC).name(), u"List2A_ETC"_s);
    }

    void opensLocked()
    {
        ui::DazezerAv form;
        QVERIFY(!form.Combo2A.isEnabled());
        QVERIFY(!form.Check2A.isEnabled());
        QVERIFY(!form.Check2A.isTicked());
        QCOMPARE(form.Check2A.caption(), u"装備解除イベントを自動挿入"_s);
        QCOMPARE(form.Label1A.caption(), u"Label1"_s);
        QVERIFY(form.List1A.isEnabled());
        for (int n : {1, 2}) {
            const ui::EditSet& set = form.set(n);
            QVERIFY(!set.categoryPicker().isEnabled());
            for (EffectCode code : catalogue::kEffectCodes) {
                QVERIFY(!set.picker(code).isVisible());
                // No effect is chosen at the start, not even the cancel row 0.
                QCOMPARE(set.picker(code).selectedRow(), -1);
            }
            for (const ui::TextBox* box : {&set.leftValue(), &set.rightValue()}) {
                QVERIFY(!box->isVisible());
                QCOMPARE(box->maxLength(), 7);
                QVERIFY(box->text().isEmpty());
            }
            for (const ui::Label* label : {&set.leftLabel(), &set.rightLabel()})
                QCOMPARE(label->caption(), u"設定エリアなし"_s);
            for (const ui::CheckBox* check : {&set.directionCheck(), &set.switchCheck()}) {
                QVERIFY(!check->isVisible());
                // Ticked although hidden, unlike Check2A. Modifier words count hidden checkboxes,
                // so an untouched set starts with Add and Enable.
                QVERIFY(check->isTicked());
                QVERIFY(check->caption().isEmpty());
            }
        }
    }
};

EDITOR_TEST(FormTest)
#include "tst_form.moc"
