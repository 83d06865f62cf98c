#pragma once

#include "ui/check_box.h"
#include "ui/command_button.h"
#include "ui/edit_set.h"
#include "ui/label.h"
#include "ui/list_control.h"
#include "ui/text_box.h"
#include "ui/texts.h"

#include <QHash>
#include <QObject>

namespace ui {

// The form: every control of the window that the logic reads or sets, under its window name,
// in the state the window opens with. The controls hold the editing state; nothing keeps a
// shadow copy of it.
class DazezerAv : public QObject {
    Q_OBJECT

public:
    DazezerAv();
    ~DazezerAv() override;

    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);

    // Item list (left column) and the hidden item headers.
    ListControl List1A{u"List1A"_s};
    ListControl List1B{u"List1B"_s};
    ListControl List1{u"List1"_s};

    // Event row.
    ListControl Combo2A{u"Combo2A"_s};
    ListControl List2A{u"List2A"_s};
    CheckBox Check2A{u"Check2A"_s};

    // Test area; the original area is not a control of the form but an interface of its own.
    TextBox Text1TEST{u"Text1TEST"_s};

    // Position label of the locate, hidden in Frame2.
    Label Label1A{u"Label1A"_s, u"Label1"_s};

    CommandButton Command1{u"Command1"_s, u"編集設定をオリジナルエリアへ挿入"_s};
    CommandButton Command2{u"Command2"_s, u"編集設定をテストエリアへ挿入"_s};
    CommandButton Command3{u"Command3"_s, u"テストエリアを削除"_s};
    CommandButton Command4{u"Command4"_s, u"テストエリアをクリップボードへコピー"_s};
    CommandButton mnuFileSave{u"mnuFileSave"_s, u"上書き保存(&W)"_s};

    // number: 1 or 2.
    EditSet& set(int number) { return number == 1 ? m_set1 : m_set2; }
    const EditSet& set(int number) const { return number == 1 ? m_set1 : m_set2; }

    // A control by its window name ("Combo2B_SKILL"), or nullptr.
    Control* control(const QString& name) const { return m_byName.value(name); }
    template <typename T> T* find(const QString& name) const
    {
        return qobject_cast<T*>(control(name));
    }
    QList<Control*> controls() const { return m_byName.values(); }

signals:
    void captionChanged();

private:
    void add(Control& control);

    QString m_caption;
    EditSet m_set1{1};
    EditSet m_set2{2};
    QHash<QString, Control*> m_byName;
};

} // namespace ui
