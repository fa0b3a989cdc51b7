// What the single-tooth window needs of the case's gum-line information: its
// point markers per slot and its current tooth. The gum-line set implements it.
#pragma once

class ISceneTooth;

class IGumLineView {
public:
    virtual ~IGumLineView() = default;

    virtual void ShowToothPoints(int slot, bool show) = 0;
    virtual void SetCurrentTooth(ISceneTooth* tooth) = 0;
    virtual void RefreshCurrentTooth() = 0;
    virtual void ClearCurrentTooth() = 0;
    virtual void MarkCurrentToothEdited() = 0;
    virtual bool EditToothGumLine(int toothNumber, int a, int b) = 0;
};
