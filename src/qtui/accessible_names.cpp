#include "qtui/accessible_names.h"

#include "catalogue/effect_code.h"
#include "ui/dazezer_av.h"
#include "ui/edit_set.h"

#include <QWidget>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

struct AccessibleText {
    QString control;
    QString name;
    QString description;
};

void apply(QWidget* widget, const QString& name, const QString& description)
{
    if (!widget)
        return;
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
}

// A value box is called after the label left of it, which says what goes in.
void followLabel(QWidget* box, const ui::Label& label, const QString& prefix)
{
    if (!box)
        return;
    auto rename = [box, &label, prefix] { box->setAccessibleName(prefix + label.caption()); };
    rename();
    QObject::connect(&label, &ui::Control::changed, box, rename);
}

} // namespace

void nameForScreenReaders(const QHash<QString, QWidget*>& widgets, ui::DazezerAv& form)
{
    // The check boxes and command buttons are read by their captions, as Qt does by itself.
    static const AccessibleText texts[] = {
        {u"List1A"_s, u"設定を行うアイテム"_s, u"青枠"_s},
        {u"List1"_s, u"アイテムID"_s, QString()},
        {u"Combo2A"_s, u"イベント"_s, u"黄色枠"_s},
        {u"RichTextBox1"_s, u"オリジナルエリア"_s, QString()},
        {u"Text1TEST"_s, u"テストエリア"_s, QString()},
    };
    for (const AccessibleText& t : texts)
        apply(widgets.value(t.control), t.name, t.description);

    for (int number = 1; number <= 2; ++number) {
        ui::EditSet& set = form.set(number);
        const QString tag = set.tag();
        const QString setName = u"セット#%1 "_s.arg(number);
        apply(widgets.value(u"Combo%1_SEL"_s.arg(tag)), setName + u"種別"_s, u"緑枠"_s);
        // The ten effect pickers share one place; the one shown is the set's effect picker.
        for (catalogue::EffectCode code : catalogue::kEffectCodes)
            apply(widgets.value(u"Combo%1_%2"_s.arg(tag, catalogue::effectCodeSuffix(code))),
                  setName + u"効果"_s, u"赤枠"_s);
        QWidget* left = widgets.value(set.leftValue().name());
        QWidget* right = widgets.value(set.rightValue().name());
        apply(left, QString(), u"水色枠左"_s);
        apply(right, QString(), u"水色枠右"_s);
        followLabel(left, set.leftLabel(), setName + u"左の値: "_s);
        followLabel(right, set.rightLabel(), setName + u"右の値: "_s);
    }
}

} // namespace qtui
