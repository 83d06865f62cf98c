#include "qtui/control_binding.h"

#include "qtui/choice_list_widget.h"
#include "qtui/list_control_model.h"
#include "ui/check_box.h"
#include "ui/command_button.h"
#include "ui/label.h"
#include "ui/list_control.h"
#include "ui/text_box.h"
#include "ui/texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

using namespace Qt::StringLiterals;

namespace qtui {

namespace {

// Runs `show` now and after every change of the control, together with its flags.
template <typename Show> void follow(QWidget* widget, ui::Control& control, Show show)
{
    auto update = [widget, &control, show] {
        widget->setVisible(control.isVisible());
        widget->setEnabled(control.isEnabled());
        show();
    };
    update();
    QObject::connect(&control, &ui::Control::changed, widget, update);
    QObject::connect(&control, &ui::Control::focusRequested, widget,
                     [widget] { widget->setFocus(Qt::OtherFocusReason); });
}

QString plainTextWithCrLf(const QPlainTextEdit* widget)
{
    // Raw text, so that no-break spaces stay what they are; blocks and soft line breaks end
    // in CR LF.
    QString text = widget->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u"\r\n"_s);
    text.replace(QChar::LineSeparator, u"\r\n"_s);
    return text;
}

} // namespace

void bindListBox(ChoiceListWidget* widget, ui::ListControl& control)
{
    // Rows come in batches (rowsAdded); the widget reads them from the control itself.
    widget->showRowsOf(control);
    QObject::connect(&control, &ui::ListControl::rowsAdded, widget,
                     [widget] { widget->takeNewRows(); });
    follow(widget, control, [widget, &control] { widget->showRow(control.selectedRow()); });
    QObject::connect(widget, &ChoiceListWidget::chosen, &control,
                     [&control](int row) { control.choose(row); });
}

void bindDropDown(QComboBox* widget, ui::ListControl& control)
{
    const auto showSelectedRow = [widget, &control] {
        if (widget->currentIndex() != control.selectedRow())
            widget->setCurrentIndex(control.selectedRow());
    };
    // QComboBox makes its first row current by itself; a picker filled in code has none.
    auto* model = new ListControlModel(control, widget);
    widget->setModel(model);
    showSelectedRow();
    QObject::connect(&control, &ui::ListControl::rowsAdded, widget, [model, showSelectedRow] {
        model->takeNewRows();
        showSelectedRow();
    });
    follow(widget, control, showSelectedRow);
    // activated: every choice of the user, by mouse or keyboard, also of the row already
    // chosen; never a row set by code.
    QObject::connect(widget, &QComboBox::activated, &control,
                     [&control](int row) { control.choose(row); });
}

void bindTextBox(QLineEdit* widget, ui::TextBox& control)
{
    if (control.maxLength() > 0)
        widget->setMaxLength(control.maxLength());
    follow(widget, control, [widget, &control] {
        if (widget->text() != control.text())
            widget->setText(control.text());
    });
    QObject::connect(widget, &QLineEdit::textEdited, &control,
                     [&control](const QString& text) { control.setText(text); });
}

void bindTestArea(QPlainTextEdit* widget, ui::TextBox& control)
{
    auto fromControl = std::make_shared<bool>(false);
    follow(widget, control, [widget, &control, fromControl] {
        if (plainTextWithCrLf(widget) == control.text())
            return;
        *fromControl = true;
        widget->setPlainText(control.text());
        *fromControl = false;
    });
    QObject::connect(widget, &QPlainTextEdit::textChanged, &control,
                     [widget, &control, fromControl] {
                         if (!*fromControl)
                             control.setText(plainTextWithCrLf(widget));
                     });
}

void bindCheckBox(QCheckBox* widget, ui::CheckBox& control)
{
    follow(widget, control, [widget, &control] {
        widget->setText(control.caption());
        widget->setChecked(control.isTicked());
    });
    // clicked: toggles by the user (mouse or space bar), not those made by code.
    QObject::connect(widget, &QCheckBox::clicked, &control,
                     [&control](bool ticked) { control.setTicked(ticked); });
}

void bindLabel(QLabel* widget, ui::Label& control)
{
    follow(widget, control, [widget, &control] { widget->setText(control.caption()); });
}

void bindCommandButton(QPushButton* widget, ui::CommandButton& control)
{
    follow(widget, control, [widget, &control] { widget->setText(control.caption()); });
    QObject::connect(widget, &QPushButton::clicked, &control, [&control] { control.click(); });
}

} // namespace qtui
