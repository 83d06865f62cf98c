#include "qtui/go_to_line_dialog.h"

#include "qtui/go_dialog_layout.h"

#include <QLineEdit>
#include <QSpinBox>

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
    layOutGoDialog(*this, u"行番号 (1 - %1)"_s.arg(qMax(1, last)), m_number);
    m_number->setFocus();
    m_number->selectAll();
}

int GoToLineDialog::lineNumber() const
{
    return m_number->value();
}

} // namespace qtui
