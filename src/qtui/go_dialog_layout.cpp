/*
 * Builds the shared inside of the small "go to" dialogs, leaving the caller to keep the field and
 * read its value.
 */
#include "qtui/go_dialog_layout.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace qtui {

void layOutGoDialog(QDialog& dialog, const QString& caption, QWidget* field)
{
    auto* label = new QLabel(caption, &dialog);
    label->setBuddy(field);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(u"移動"_s, QDialogButtonBox::AcceptRole)->setObjectName(u"go"_s);
    buttons->addButton(u"キャンセル"_s, QDialogButtonBox::RejectRole);
    // accept() is virtual, so a dialog that overrides it, as GoToItemDialog does, can refuse to
    // close.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(buttons);
    // The dialog follows its size hint and the user can't resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace qtui
