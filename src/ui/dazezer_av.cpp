/*
 * Sets the state the form opens with and fills the table that finds a control by its window name.
 * The table holds plain pointers to controls that the form and its two sets own.
 */
#include "ui/dazezer_av.h"

using namespace Qt::StringLiterals;

namespace ui {

DazezerAv::DazezerAv()
{
    setObjectName(u"DazezerAv"_s);

    Combo2A.setEnabled(false);
    Check2A.setCaption(u"装備解除イベントを自動挿入"_s);
    Check2A.setEnabled(false);

    for (Control* c : std::initializer_list<Control*>{
             &List1A, &List1B, &List1, &Combo2A, &List2A, &Check2A, &Text1TEST, &Label1A, &Command1,
             &Command2, &Command3, &Command4, &mnuFileSave})
        add(*c);
    for (const EditSet* s : {&m_set1, &m_set2})
        for (Control* c : s->controls())
            add(*c);
}

DazezerAv::~DazezerAv() = default;

void DazezerAv::setCaption(const QString& caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    emit captionChanged();
}

void DazezerAv::add(Control& control)
{
    // Names must be unique across the form and both sets: insert() would replace the earlier
    // pointer.
    Q_ASSERT(!m_byName.contains(control.name()));
    m_byName.insert(control.name(), &control);
}

} // namespace ui
