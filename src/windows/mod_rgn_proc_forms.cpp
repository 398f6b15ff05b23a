#include "windows/mod_rgn_proc_forms.h"

#include "forms/forms.h"

namespace mod_RGN_Proc {

void UnloadOtherForms(const QString &keep)
{
    // A copy, taken first: no form is skipped because an earlier one went.
    for (forms::Form *form : forms::Forms()) {
        if (form->Name() != keep)
            forms::Unload(form);
    }
}

} // namespace mod_RGN_Proc
