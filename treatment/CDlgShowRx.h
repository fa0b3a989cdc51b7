// An empty modeless plan view: it has no controls of its own and frees
// itself once its window is closed.
#pragma once

#include "platform/ui.h"

class CDlgShowRx : public Dialog {
public:
    enum { IDD = 193 };
    enum ControlId { kUnusedCommand = 1000 };
    static constexpr const char* kCaption = "治疗方案";

    // Creates and shows the window over parent; the window owns the object,
    // which goes when the window is closed. Null when it could not be made.
    static CDlgShowRx* Open(Window* parent = nullptr);

    void OnCancel() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    explicit CDlgShowRx(Window* parent) : Dialog(kCaption, parent) {}
};
