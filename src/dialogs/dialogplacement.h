#pragma once

class QDialog;
class QWidget;

namespace dialogs {

// Centres dialog over owner's window when that is shown, otherwise over the
// program's active window, otherwise on the screen. A hidden owner, such as
// the menu form, would leave the dialog centred on a window nobody sees.
void PlaceOverVisibleWindow(QDialog &dialog, QWidget *owner);

} // namespace dialogs
