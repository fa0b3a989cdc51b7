// The modeless plan view: the treatment plans a case holds for each jaw
// (none listed without a case folder); it frees itself once its window is
// closed.
#pragma once

#include "platform/ui.h"

#include <string>

class QListWidget;

class CDlgShowRx : public Dialog {
public:
    enum { IDD = 193 };
    enum ControlId { kUnusedCommand = 1000 };
    static constexpr const char* kCaption = "治疗方案";

    // Creates and shows the window over parent; the window owns the object,
    // which goes when the window is closed. Null when it could not be made.
    static CDlgShowRx* Open(Window* parent = nullptr, const std::string& caseFolder = std::string());

    BOOL OnInitDialog() override;
    // The list of a jaw's plans (0 upper, 1 lower); null without a case folder.
    QListWidget* PlanList(int jaw) const { return jaw == 0 || jaw == 1 ? lists_[jaw] : nullptr; }

    void OnCancel() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

private:
    explicit CDlgShowRx(Window* parent) : Dialog(kCaption, parent) {}

    std::string caseFolder_;
    QListWidget* lists_[2] = {nullptr, nullptr};
};
