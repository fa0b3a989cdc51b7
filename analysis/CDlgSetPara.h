// The tooth-naming setting of the movement read-out: international or
// regional tooth numbers, remembered per user in the registry value
// "strPath" under HKEY_CURRENT_USER "Software\quenlarith\".
#pragma once

#include "app/IToothNamingDialog.h"
#include "platform/ui.h"

#include <string>
#include <vector>

class MoveInfoAssembly;
class QRadioButton;

class CDlgSetPara : public Dialog, public IToothNamingDialog {
public:
    enum { IDD = 206 };
    enum ControlId { kInternational = 1156, kRegional = 1157 };
    static constexpr const char* kKey = "Software\\quenlarith\\";
    static constexpr const char* kValue = "strPath";

    CDlgSetPara();
    ~CDlgSetPara() override = default;

    // ---- IToothNamingDialog
    void RunModal(MoveInfoAssembly* readout, Window* parent) override;

    void SetReadout(MoveInfoAssembly* readout) { moveInfo = readout; }
    // 1 international, 2 regional.
    int GetNamingScheme() const { return namingScheme; }
    void OnInternational();
    void OnRegional();
    bool IsInternationalChecked() const;

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void LoadSettings();
    void SaveSettings();
    // true: the radio states into the list; false: the list into the radios.
    void ExchangeRadioStates(bool save);

    int namingScheme = 2;
    MoveInfoAssembly* moveInfo = nullptr;  // the panel overlay's
    std::vector<std::string> states = std::vector<std::string>(5);
    QRadioButton* international = nullptr;
    QRadioButton* regional = nullptr;
};
