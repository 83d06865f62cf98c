#include "qtui/main_window.h"

#include "qtui/accessible_names.h"
#include "qtui/area_tips.h"
#include "qtui/choice_list_widget.h"
#include "qtui/control_binding.h"
#include "qtui/edit_menu.h"
#include "qtui/findings_window.h"
#include "qtui/go_to_item_dialog.h"
#include "qtui/picker_accessible.h"
#include "qtui/scintilla_original_area.h"
#include "qtui/status_line.h"
#include "qtui/text_check.h"
#include "qtui/view_menu.h"
#include "qtui/window_layout.h"
#include "qtui/window_settings.h"
#include "qtui/window_stretch.h"
#include "ui/dazezer_av.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <Qsci/qsciscintilla.h>

using namespace Qt::StringLiterals;

// Resources of a static library are registered by hand; this has to stand outside any
// namespace.
static void initialiseResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace qtui {

namespace {

// The menus: a top-level entry opens a menu, the entries after it until the next top-level
// one fill it. An empty caption is a separator line.
struct MenuEntry {
    QString name;
    QString caption;
    QKeySequence shortcut;
    bool topLevel = false;
    // The key is a text widget's own editing key (undo, copy, delete): a value box or text
    // area with the focus keeps it, and the entry has it only where no widget takes it.
    bool textKey = false;
};

const std::vector<MenuEntry>& menuEntries()
{
    static const std::vector<MenuEntry> entries{
        {u"MunFile"_s, u"ファイル"_s, {}, true},
        {u"munFileOpen"_s, u"ファイルを開く(%O)"_s, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {u"mnuFileSave"_s, u"上書き保存(&W)"_s, QKeySequence(Qt::CTRL | Qt::Key_W)},
        {u"mnuFileSaveAsItem"_s, u"名前を付けて保存(&A)"_s, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {u"MunFileStep1"_s, QString(), {}},
        {u"MunFileQuit"_s, u"終了(&X)"_s, {}},
        {u"mnuEdit"_s, u"編集"_s, {}, true},
        {u"mnuEditUndo"_s, u"元に戻す"_s, QKeySequence(Qt::CTRL | Qt::Key_Z), false, true},
        {u"mnuEditRedo"_s, u"やり直し"_s, QKeySequence(Qt::CTRL | Qt::Key_Y), false, true},
        {u"mnuEditStep1"_s, QString(), {}},
        {u"mnuEditCut"_s, u"切り取り"_s, QKeySequence(Qt::CTRL | Qt::Key_X), false, true},
        {u"mnuEditCopy"_s, u"コピー"_s, QKeySequence(Qt::CTRL | Qt::Key_C), false, true},
        {u"mnuEditPaste"_s, u"貼り付け"_s, QKeySequence(Qt::CTRL | Qt::Key_V), false, true},
        {u"mnuEditDelete"_s, u"削除"_s, QKeySequence(Qt::Key_Delete), false, true},
        {u"mnuEditStep2"_s, QString(), {}},
        {u"mnuEditFind"_s, u"検索..."_s, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {u"mnuEditFindNext"_s, u"次を検索"_s, QKeySequence(Qt::Key_F3)},
        {u"mnuEditFindPrevious"_s, u"前を検索"_s, QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {u"mnuEditReplace"_s, u"置換..."_s, QKeySequence(Qt::CTRL | Qt::Key_H)},
        {u"mnuEditGoTo"_s, u"行へ移動..."_s, QKeySequence(Qt::CTRL | Qt::Key_G)},
        {u"mnuEditGoToItem"_s, u"アイテムへ移動..."_s, QKeySequence(Qt::CTRL | Qt::Key_I)},
        {u"mnuEditStep3"_s, QString(), {}},
        // Ctrl+A stays with 名前を付けて保存.
        {u"mnuEditSelectAll"_s, u"すべて選択"_s, {}},
        {u"mnuEditLineNumbers"_s, u"行番号を表示"_s, {}},
        // The check's entries stay at the end of the menu.
        {u"mnuEditCheckStep"_s, QString(), {}},
        {u"mnuEditCheck"_s, u"データベースを検査"_s, QKeySequence(Qt::Key_F7)},
        {u"mnuEditNextFinding"_s, u"次の検査結果"_s, QKeySequence(Qt::Key_F8)},
        {u"mnuEditPreviousFinding"_s, u"前の検査結果"_s, QKeySequence(Qt::SHIFT | Qt::Key_F8)},
        {u"mnuView"_s, u"表示"_s, {}, true},
        {u"mnuViewStatusBar"_s, u"ステータスバー"_s, {}},
        {u"mnuViewColours"_s, u"色分け"_s, {}},
        {u"mnuViewFoldStep"_s, QString(), {}},
        // Keys without Shift: with it, a bracket is another character on most keyboards.
        {u"mnuViewFold"_s, u"ブロックを折りたたむ"_s, QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
        {u"mnuViewUnfold"_s, u"ブロックを展開"_s, QKeySequence(Qt::CTRL | Qt::Key_BracketRight)},
        {u"mnuViewFoldAll"_s, u"すべて折りたたむ"_s,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketLeft)},
        {u"mnuViewUnfoldAll"_s, u"すべて展開"_s,
         QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_BracketRight)},
        {u"mnuViewCheckStep"_s, QString(), {}},
        {u"mnuViewLiveCheck"_s, u"入力中に検査"_s, {}},
        // Ctrl+I goes to an item; with Shift it tells of the item at the caret.
        {u"mnuViewItemTip"_s, u"アイテム名を表示"_s,
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I)},
    };
    return entries;
}

QRect pixels(const LayoutEntry& e)
{
    auto px = [](int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; };
    return QRect(px(e.x), px(e.y), px(e.width), px(e.height));
}

Qt::Alignment alignment(Alignment a)
{
    switch (a) {
    case Alignment::Right:
        return Qt::AlignRight | Qt::AlignTop;
    case Alignment::Centre:
        return Qt::AlignHCenter | Qt::AlignTop;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

void applyColours(QWidget* widget, const LayoutEntry& e)
{
    QPalette palette = widget->palette();
    if (!e.text.isSystem()) {
        // Disabled text keeps the platform's grey, so that a locked picker looks locked.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            for (QPalette::ColorRole role :
                 {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                palette.setColor(group, role, e.text.resolved());
    }
    if (!e.background.isSystem()) {
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
            palette.setColor(role, e.background.resolved());
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

} // namespace

MainWindow::MainWindow(ui::DazezerAv& form, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                              Qt::WindowCloseButtonHint),
      m_form(form)
{
    initialiseResources();
    setObjectName(u"DazezerAv"_s);
    setWindowIcon(QIcon(u":/icons/dazezer_av.png"_s));
    showTitle();
    connect(&m_form, &ui::DazezerAv::captionChanged, this, &MainWindow::showTitle);

    buildMenus();
    buildControls();
    // Below the form, which keeps its size: the window grows by the line's height.
    m_statusLine = new StatusLine(*m_originalArea, this);
    setStatusBar(m_statusLine);
    QAction* statusLineEntry = m_actions.value(u"mnuViewStatusBar"_s);
    statusLineEntry->setCheckable(true);
    statusLineEntry->setChecked(true);
    connect(statusLineEntry, &QAction::toggled, this, &MainWindow::showStatusLine);
    m_editMenu = new EditMenu(this, *m_originalArea, m_testAreaWidget,
                              [this](const QString& name) { return actionFor(name); });
    m_viewMenu = new ViewMenu(this, *m_originalArea,
                              [this](const QString& name) { return actionFor(name); });
    m_viewMenu->followCheck(*m_textCheck, *m_tips);

    // The menu's shortcuts must win over the text editors' own keys (select-all on Ctrl+A).
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenus()
{
    QMenu* menu = nullptr;
    for (const MenuEntry& entry : menuEntries()) {
        if (entry.topLevel) {
            menu = menuBar()->addMenu(entry.caption);
            menu->setObjectName(entry.name);
            m_actions.insert(entry.name, menu->menuAction());
            continue;
        }
        QAction* action =
            entry.caption.isEmpty() ? menu->addSeparator() : menu->addAction(entry.caption);
        action->setObjectName(entry.name);
        action->setShortcut(entry.shortcut);
        m_actions.insert(entry.name, action);
        if (entry.textKey)
            m_textKeys.insert(action);
    }
    // ファイルを開く is the program's (app::FolderMenu); 名前を付けて保存 is there, and does
    // nothing.
    connect(m_actions.value(u"mnuFileSave"_s), &QAction::triggered, &m_form,
            [this] { m_form.mnuFileSave.click(); });
    // As the close button does, with its question about unsaved edits.
    connect(m_actions.value(u"MunFileQuit"_s), &QAction::triggered, this, &QWidget::close);
    connect(m_actions.value(u"mnuEditGoToItem"_s), &QAction::triggered, this,
            [this] { openGoToItem(this, m_form, *m_originalArea, m_widgets.value(u"List1A"_s)); });
    connect(m_actions.value(u"mnuEditCheck"_s), &QAction::triggered, this,
            [this] { findingsWindow()->checkText(); });
    connect(m_actions.value(u"mnuEditNextFinding"_s), &QAction::triggered, this,
            [this] { stepFindings(1); });
    connect(m_actions.value(u"mnuEditPreviousFinding"_s), &QAction::triggered, this,
            [this] { stepFindings(-1); });
}

// Through the list in its order while it is open, else through the text from the caret.
void MainWindow::stepFindings(int direction)
{
    if (m_findings && m_findings->isVisible()) {
        m_findings->step(direction);
        return;
    }
    if (m_textCheck->step(direction))
        m_originalArea->setFocus();
}

void MainWindow::buildControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(u"client"_s);
    // The form's size is the least; what the window grows beyond it goes to the text areas.
    client->setMinimumSize(kClientWidth, kClientHeight);
    setCentralWidget(client);

    PickerAccessible::install();
    QWidget* frame = nullptr;
    for (const LayoutEntry& entry : windowLayout()) {
        QWidget* widget = buildWidget(entry, frame ? frame : client);
        widget->setObjectName(entry.name);
        widget->setGeometry(pixels(entry));
        widget->setFont(layoutFont(entry.points));
        applyColours(widget, entry);
        m_widgets.insert(entry.name, widget);
        if (entry.kind == WidgetKind::Frame)
            frame = widget;
    }
    // The id strip scrolls with the pick; keys of its own would show an id that is not the
    // picked item's.
    m_widgets.value(u"List1"_s)->setFocusPolicy(Qt::NoFocus);
    QWidget* previous = nullptr;
    for (const QString& name : tabOrder()) {
        QWidget* widget = m_widgets.value(name);
        if (previous)
            setTabOrder(previous, widget);
        previous = widget;
    }
    nameForScreenReaders(m_widgets, m_form);
}

QWidget* MainWindow::buildWidget(const LayoutEntry& entry, QWidget* parent)
{
    ui::Control* control = m_form.control(entry.name);
    switch (entry.kind) {
    case WidgetKind::Frame:
        return new QGroupBox(entry.caption, parent);
    case WidgetKind::Label: {
        auto* label = new QLabel(parent);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignment(entry.alignment));
        label->setWordWrap(entry.wrapped);
        if (auto* bound = qobject_cast<ui::Label*>(control))
            bindLabel(label, *bound);
        else
            label->setText(entry.caption);
        return label;
    }
    case WidgetKind::ListBox: {
        auto* list = new ChoiceListWidget(parent);
        if (auto* bound = qobject_cast<ui::ListControl*>(control))
            bindListBox(list, *bound);
        return list;
    }
    case WidgetKind::DropDown: {
        auto* combo = new QComboBox(parent);
        if (auto* bound = qobject_cast<ui::ListControl*>(control))
            bindDropDown(combo, *bound);
        return combo;
    }
    case WidgetKind::TextBox: {
        auto* edit = new QLineEdit(parent);
        if (auto* bound = qobject_cast<ui::TextBox*>(control))
            bindTextBox(edit, *bound);
        return edit;
    }
    case WidgetKind::CheckBox: {
        auto* check = new QCheckBox(parent);
        if (auto* bound = qobject_cast<ui::CheckBox*>(control))
            bindCheckBox(check, *bound);
        return check;
    }
    case WidgetKind::CommandButton: {
        auto* button = new QPushButton(parent);
        if (auto* bound = qobject_cast<ui::CommandButton*>(control))
            bindCommandButton(button, *bound);
        return button;
    }
    case WidgetKind::RichTextBox: {
        m_originalAreaWidget = new QsciScintilla(parent);
        // Scintilla takes a font by the name of one family; give it the face actually used.
        QFont font = layoutFont(entry.points);
        font.setFamily(QFontInfo(font).family());
        m_originalAreaWidget->setFont(font);
        m_originalArea = new ScintillaOriginalArea(m_originalAreaWidget, this);
        m_textCheck = new TextCheck(*m_originalArea, m_form.List1B, m_originalArea);
        m_tips = new AreaTips(*m_originalArea, *m_textCheck, m_form, m_originalArea);
        return m_originalAreaWidget;
    }
    case WidgetKind::TestArea: {
        m_testAreaWidget = new QPlainTextEdit(parent);
        m_testAreaWidget->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_testAreaWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_testAreaWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Tabs every eight spaces, as in the original area, so a generated block looks the
        // same in both.
        m_testAreaWidget->setTabStopDistance(
            8 * QFontMetricsF(layoutFont(entry.points)).horizontalAdvance(u' '));
        if (auto* bound = qobject_cast<ui::TextBox*>(control))
            bindTestArea(m_testAreaWidget, *bound);
        return m_testAreaWidget;
    }
    }
    return new QWidget(parent);
}

ui::OriginalArea& MainWindow::originalArea()
{
    return *m_originalArea;
}

QsciScintilla* MainWindow::originalAreaWidget() const
{
    return m_originalAreaWidget;
}

QPlainTextEdit* MainWindow::testAreaWidget() const
{
    return m_testAreaWidget;
}

QWidget* MainWindow::widgetFor(const QString& controlName) const
{
    return m_widgets.value(controlName);
}

FindingsWindow* MainWindow::findingsWindow()
{
    if (!m_findings) {
        m_findings = new FindingsWindow(*m_textCheck, *m_originalArea, this);
        // F7, F8 and Shift+F8 work from the list too, which comes forward with each check.
        m_findings->addActions({m_actions.value(u"mnuEditCheck"_s),
                                m_actions.value(u"mnuEditNextFinding"_s),
                                m_actions.value(u"mnuEditPreviousFinding"_s)});
    }
    return m_findings;
}

QAction* MainWindow::actionFor(const QString& entryName) const
{
    return m_actions.value(entryName);
}

void MainWindow::setItemFileEnds(const QList<qsizetype>& ends)
{
    m_tips->setItemFileEnds(ends);
}

FindDialog* MainWindow::findDialog() const
{
    return m_editMenu->findDialog();
}

void MainWindow::comeForward()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Tab types a tab in the two text areas (the database is indented with tabs); Ctrl+Tab and
    // Ctrl+Shift+Tab move on and back, as in the multi-line boxes of Windows.
    if (event->type() == QEvent::KeyPress &&
        (watched == m_originalAreaWidget || watched == m_testAreaWidget)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && (key->modifiers() & Qt::ControlModifier)) {
            const bool back =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            focusNextPrevChild(!back);
            return true;
        }
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // A text widget claims Ctrl+A for itself here; refusing the claim hands the key to
        // the menu entry, which wins.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QAction* action : std::as_const(m_actions))
            if (!action->shortcut().isEmpty() && action->shortcut() == pressed &&
                !m_textKeys.contains(action)) {
                event->ignore();
                return true;
            }
    }
    if (event->type() == QEvent::Resize && watched == centralWidget())
        stretchControls();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::stretchControls()
{
    const QSize extra =
        (centralWidget()->size() - QSize(kClientWidth, kClientHeight)).expandedTo(QSize(0, 0));
    for (const Stretch& stretch : windowStretch())
        if (QWidget* widget = m_widgets.value(stretch.name))
            widget->setGeometry(stretched(pixels(*layoutEntry(stretch.name)), stretch, extra));
}

void MainWindow::useSettings(WindowSettings* settings)
{
    // The line first, kept nowhere yet: the size restored is that of the window with the line
    // or without it.
    m_settings = nullptr;
    if (settings)
        m_actions.value(u"mnuViewStatusBar"_s)->setChecked(settings->statusLine());
    m_settings = settings;
    m_editMenu->useSettings(settings);
    m_viewMenu->useSettings(settings);
    if (settings && settings->restore(*this))
        m_placed = m_keepOnScreen = true;
}

void MainWindow::showEvent(QShowEvent* event)
{
    if (!m_placed) {
        m_placed = true;
        if (const QScreen* where = screen()) {
            QRect placed = frameGeometry();
            placed.moveCenter(where->availableGeometry().center());
            move(placed.topLeft());
        }
    } else if (m_keepOnScreen && !isMaximized()) {
        // The place was kept at another display scale, or on a larger screen: the window, now
        // larger than it was there, would reach past the screen's edge and hide the buttons at
        // the bottom. Its frame is known only now.
        move(wholeOnScreen(frameGeometry()));
    }
    m_keepOnScreen = false;
    QMainWindow::showEvent(event);
}

// The form keeps its size: the window grows or shrinks by the line, unless it fills the screen.
void MainWindow::showStatusLine(bool shown)
{
    if (shown == m_statusLine->isVisibleTo(this))
        return;
    const bool keepForm =
        isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const int lineHeight = m_statusLine->sizeHint().height();
    const int height = this->height() + (shown ? lineHeight : -lineHeight);
    m_statusLine->setVisible(shown);
    // The window's least size follows the line only once its layout has run again.
    layout()->activate();
    if (keepForm)
        resize(width(), height);
    if (m_settings)
        m_settings->setStatusLine(shown);
}

void MainWindow::setBusyNote(const QString& note)
{
    m_busyNote = note;
    showTitle();
}

void MainWindow::showTitle()
{
    setWindowTitle(m_busyNote.isEmpty() ? m_form.caption()
                                        : u"%1  %2"_s.arg(m_form.caption(), m_busyNote));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (closeRequested && !closeRequested()) {
        event->ignore();
        return;
    }
    if (m_settings)
        m_settings->keep(*this);
    event->accept();
}

} // namespace qtui
