#pragma once

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace ui {
class CheckBox;
class CommandButton;
class Control;
class Label;
class ListControl;
class TextBox;
} // namespace ui

namespace qtui {

class ChoiceListWidget;

// Binds a widget to its control of the form. The control is the truth: whatever the logic
// sets shows at once (also under an open modal box, since nothing waits for an event loop),
// and what the user does comes back as the control's own operation: a choice is choose(), so
// it raises Click; typing sets the text; a toggle sets the ticked state.
void bindListBox(ChoiceListWidget* widget, ui::ListControl& control);
void bindDropDown(QComboBox* widget, ui::ListControl& control);
void bindTextBox(QLineEdit* widget, ui::TextBox& control);
// The multi-line test area; its text reaches the control with CR LF line ends, as a Windows
// text box holds them.
void bindTestArea(QPlainTextEdit* widget, ui::TextBox& control);
void bindCheckBox(QCheckBox* widget, ui::CheckBox& control);
void bindLabel(QLabel* widget, ui::Label& control);
void bindCommandButton(QPushButton* widget, ui::CommandButton& control);

} // namespace qtui
