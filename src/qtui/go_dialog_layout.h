#pragma once

class QDialog;
class QString;
class QWidget;

namespace qtui {

// The layout the small "…へ移動" dialogs share: `caption` over `field`, whose buddy it is, and
// the buttons 移動 (object name "go", accepting) and キャンセル below, at the size they need.
void layOutGoDialog(QDialog& dialog, const QString& caption, QWidget* field);

} // namespace qtui
