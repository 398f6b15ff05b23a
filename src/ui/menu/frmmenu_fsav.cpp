#include "ui/menu/frmmenu.h"

// The save of the output pane to a file; the dialogs fill it in.
void frmMenu::fsav_Click() {}
