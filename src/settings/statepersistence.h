#pragma once

namespace settings {

class PersistentWindow;

// The Load of the main window: shows the current directory, then centres the
// window and holds the application folder on a first start (no XPOS), or
// restores the position, the size it was left at (WIDTH and HEIGHT, where
// that fits the screen), the current directory, SavePath, the history and
// the pane's zoom (PANEZOOM) from the settings file. A restored position
// that would leave no part of the title bar on any screen is centred
// instead. A window larger than the available area of its screen is made to
// fit (never below what its controls need) and moved into it; a centred one
// is always moved into it. Every step that fails is skipped. Shows the
// current directory again at the end. The file is read once.
void RestoreState(PersistentWindow &window);

// The save in the QueryUnload of the main window: XPOS, YPOS, LASTCPATH,
// SAVEPATH and one COMBO key per history entry, in that order, then WIDTH,
// HEIGHT and PANEZOOM, all put into the file at once. A position that leaves
// the title bar on no screen is saved as the one the next start would open
// at. Where the window system cannot tell the position, XPOS and YPOS are
// written as the restore read them (the position opened at, when it read
// none). History keys at or above the list's count stay as an earlier run left
// them.
void SaveState(PersistentWindow &window);

} // namespace settings
