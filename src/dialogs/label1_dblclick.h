#pragma once

namespace dialogs {

class FolderBrowserScreen;

// The double-click on the directory label: the folder browser, then the
// chosen folder's drive and the folder itself become current. A folder that
// cannot be made current gives a message in the output pane.
void Label1_DblClick(FolderBrowserScreen &screen);

} // namespace dialogs
