#pragma once

#include <QString>

// The forms routine of mod_RGN_Proc; its settings-file routines are in
// settings/mod_rgn_proc.h.
namespace mod_RGN_Proc {

// Unloads every loaded form whose Name differs from keep, exactly, letter case
// included; each unload runs that form's QueryUnload first.
void UnloadOtherForms(const QString &keep);

} // namespace mod_RGN_Proc
