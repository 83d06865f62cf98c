#pragma once

#include <QHash>
#include <QMainWindow>
#include <QSet>

#include <functional>

class QAction;
class QPlainTextEdit;
class QsciScintilla;

namespace ui {
class DazezerAv;
class OriginalArea;
} // namespace ui

namespace qtui {

class AreaTips;
class EditMenu;
class FindDialog;
struct LayoutEntry;
class FindingsWindow;
class ScintillaOriginalArea;
class StatusLine;
class TextCheck;
class ViewMenu;
class WindowSettings;

// The window DazezerAv: every visible control built from the layout table and bound to its
// control of the form, the menus, and the original and test areas. Frame2's controls stay
// form state; they are never widgets.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(ui::DazezerAv& form, QWidget* parent = nullptr);
    ~MainWindow() override;

    ui::OriginalArea& originalArea();          // the QScintilla-backed area below
    QsciScintilla* originalAreaWidget() const; // RichTextBox1
    QPlainTextEdit* testAreaWidget() const;    // Text1TEST
    // The widget of a control by its window name ("List1A", "Label2(3)", "Frame1"), or nullptr.
    QWidget* widgetFor(const QString& controlName) const;
    // A menu entry by its window name ("mnuFileSave", "MunFileQuit"), or nullptr.
    QAction* actionFor(const QString& entryName) const;

    // "検査結果", made when the check is first asked for.
    FindingsWindow* findingsWindow();
    // The check of the original area's text, as the user types (表示 → 入力中に検査) and for
    // F7.
    TextCheck* textCheck() const { return m_textCheck; }
    // Which item file each row of the item list comes from, for the original area's tips: how
    // many rows there are after each item file, as start-up read them.
    void setItemFileEnds(const QList<qsizetype>& ends);
    AreaTips* tips() const { return m_tips; }

    // Asked when the user closes the window; false keeps it open. Unset: the window closes.
    std::function<bool()> closeRequested;

    // Where the window's size and place and the line-number margin are remembered from now on
    // (nullptr: nowhere); takes what is remembered there. Before the window is first shown.
    void useSettings(WindowSettings* settings);
    FindDialog* findDialog() const;
    // The 表示 menu's reading of the original area as a script.
    ViewMenu* viewMenu() const { return m_viewMenu; }
    // The line below the form (表示 → ステータスバー).
    StatusLine* statusLine() const { return m_statusLine; }

    // A short note after the caption in the title ("保存中…"); empty for none. The form's
    // caption stays as it is: a second copy asks for the window by it.
    void setBusyNote(const QString& note);

    // Restore when minimised, raise, activate (the single-instance hand-over calls this).
    void comeForward();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    QWidget* buildWidget(const LayoutEntry& entry, QWidget* parent);
    void stretchControls();
    void showTitle();
    void showStatusLine(bool shown);
    void stepFindings(int direction);

    ui::DazezerAv& m_form;
    ScintillaOriginalArea* m_originalArea = nullptr;
    QsciScintilla* m_originalAreaWidget = nullptr;
    QPlainTextEdit* m_testAreaWidget = nullptr;
    QHash<QString, QWidget*> m_widgets;
    QHash<QString, QAction*> m_actions;
    QSet<const QAction*> m_textKeys;
    EditMenu* m_editMenu = nullptr;
    ViewMenu* m_viewMenu = nullptr;
    WindowSettings* m_settings = nullptr;
    FindingsWindow* m_findings = nullptr;
    TextCheck* m_textCheck = nullptr;
    AreaTips* m_tips = nullptr;
    StatusLine* m_statusLine = nullptr;
    bool m_placed = false;
    // Placed where the settings kept it: moved on screen whole when it is shown.
    bool m_keepOnScreen = false;
    QString m_busyNote;
};

} // namespace qtui
