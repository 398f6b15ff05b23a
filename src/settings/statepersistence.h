#pragma once

namespace settings {

class PersistentWindow;

// The Load of the main window: shows the current directory, then centres the
// window and holds the application folder on a first start (no XPOS), or
// restores the position, the current directory, SavePath and the history
// from the settings file. A restored position that would leave no part of the
// title bar on any screen is centred instead. Every step that fails is
// skipped. Shows the current directory again at the end.
void RestoreState(PersistentWindow &window);

// The save in the QueryUnload of the main window: XPOS, YPOS, LASTCPATH,
// SAVEPATH and one COMBO key per history entry, in that order, all put into
// the file at once. History keys at or above the list's count stay as an
// earlier run left them.
void SaveState(PersistentWindow &window);

} // namespace settings
