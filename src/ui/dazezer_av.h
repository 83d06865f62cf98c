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
    ListControl List1A{QStringLiteral("List1A")};
    ListControl List1B{QStringLiteral("List1B")};
    ListControl List1{QStringLiteral("List1")};

    // Event row.
    ListControl Combo2A{QStringLiteral("Combo2A")};
    ListControl List2A{QStringLiteral("List2A")};
    CheckBox Check2A{QStringLiteral("Check2A")};

    // Test area; the original area is not a control of the form but an interface of its own.
    TextBox Text1TEST{QStringLiteral("Text1TEST")};

    // Position label of the locate, hidden in Frame2.
    Label Label1A{QStringLiteral("Label1A"), QStringLiteral("Label1")};

    CommandButton Command1{QStringLiteral("Command1"),
                           QStringLiteral("編集設定をオリジナルエリアへ挿入")};
    CommandButton Command2{QStringLiteral("Command2"),
                           QStringLiteral("編集設定をテストエリアへ挿入")};
    CommandButton Command3{QStringLiteral("Command3"), QStringLiteral("テストエリアを削除")};
    CommandButton Command4{QStringLiteral("Command4"),
                           QStringLiteral("テストエリアをクリップボードへコピー")};
    CommandButton mnuFileSave{QStringLiteral("mnuFileSave"), QStringLiteral("上書き保存(&W)")};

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
