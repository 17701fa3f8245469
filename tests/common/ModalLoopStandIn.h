#pragma once
// A test's hands on the program's dialogs: CDialog's modal loop replaced by
// one that shows the dialog, lets the test's steps work it as the user would,
// and ends it when the steps left it open. Only for the test programs of the
// window layers (app, dialogs, mainwnd).
#include "app/Dialog.h"
#include "app/DialogResults.h"

#include <functional>
#include <type_traits>
#include <utility>

// The loop for CDialog::SetModalLoopHook: shows each dialog that runs, calls
// act with it, and ends it with endWith when act left it open (*leftOpen,
// when given, says whether it did). The loop gives the dialog's result.
inline CDialog::ModalLoopHook ModalLoopStandIn(std::function<void(CDialog&)> act, int endWith = IDCANCEL,
                                               bool* leftOpen = nullptr)
{
    return [act = std::move(act), endWith, leftOpen](CDialog& dlg) {
        dlg.show();
        act(dlg);
        const bool open = dlg.isVisible();
        if (leftOpen)
            *leftOpen = open;
        if (open)
            dlg.EndDialog(endWith);
        return dlg.result();
    };
}

// Runs dlg with that loop; act works dlg, also when the loop runs for a
// dialog that dlg opens. DoModal's result. The loop stays installed after
// the run, holding dlg and act by reference: the fixture's TearDown removes it.
template <typename Dlg>
int RunWithModalLoopStandIn(Dlg& dlg, const std::type_identity_t<std::function<void(Dlg&)>>& act,
                            int endWith = IDCANCEL, bool* leftOpen = nullptr)
{
    CDialog::SetModalLoopHook(ModalLoopStandIn([&dlg, &act](CDialog&) { act(dlg); }, endWith, leftOpen));
    return dlg.DoModal();
}
