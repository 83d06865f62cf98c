#pragma once

#include <QAbstractListModel>

namespace ui {
class ListControl;
}

namespace qtui {

// A drop-down's rows read straight from its list control: the picker holds no copy of the
// labels and no item per row, so a skill picker of tens of thousands of rows costs what the
// control's own rows cost, and rows added in one batch reach the view as one insertion.
class ListControlModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ListControlModel(const ui::ListControl& control, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Takes in the rows the control has gained since the last call.
    void takeNewRows();

private:
    const ui::ListControl& m_control;
    int m_rows = 0;
};

} // namespace qtui
