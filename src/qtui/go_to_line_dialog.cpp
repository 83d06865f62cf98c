/*
 * Builds a small fixed-size form around one spin box; both buttons only end the dialog, with
 * accept or reject, and the number can be read from the spin box after either result.
 */
#include "qtui/go_to_line_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qtui {

GoToLineDialog::GoToLineDialog(int current, int last, QWidget* parent) : QDialog(parent)
{
    setObjectName(u"goToLineDialog"_s);
    setWindowTitle(u"行へ移動"_s);
    m_number = new QSpinBox(this);
    m_number->setObjectName(u"lineNumber"_s);
    // A number the user types, no arrows: the lines run to hundreds of thousands.
    m_number->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_number->setRange(1, qMax(1, last));
    m_number->setValue(current);
    auto* label = new QLabel(u"行番号 (1 - %1)"_s.arg(qMax(1, last)), this);
    label->setBuddy(m_number);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(u"移動"_s, QDialogButtonBox::AcceptRole)->setObjectName(u"go"_s);
    buttons->addButton(u"キャンセル"_s, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_number);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_number->setFocus();
    m_number->selectAll();
}

int GoToLineDialog::lineNumber() const
{
    return m_number->value();
}

} // namespace qtui
