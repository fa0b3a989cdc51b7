// The pin entry of the tooth-data settings: a tooth number and the two pins
// of that tooth, each a start and an end point. "复制1" makes pin 1 end
// where it starts.
#pragma once

#include "platform/ui.h"

#include <map>

class QLineEdit;

class CDlgInputPin : public Dialog {
public:
    enum { IDD = 338 };
    enum ControlId {
        kCopyStart = 1000,
        kPin1StartY = 1317,
        kToothNumber = 1318,
        kPin2StartX = 1319,
        kPin1StartX = 1320,
        kPin2StartY = 1321,
        kPin1EndX = 1322,
        kPin1EndY = 1323,
        kPin2EndX = 1324,
        kPin2EndY = 1325,
        kPin1StartZ = 1326,
        kPin1EndZ = 1327,
        kPin2StartZ = 1328,
        kPin2EndZ = 1329,
    };

    // The tooth number field as its label names it; pins lie within a case.
    static constexpr const char* kToothField = "牙号";
    static constexpr double kCoordinateLimit = 1000.0;

    explicit CDlgInputPin(Window* parent = nullptr);
    ~CDlgInputPin() override = default;

    int GetToothNumber() const { return toothNumber; }
    // Pin 0 or 1: start x, y, z, then end x, y, z.
    void GetPin(int pin, float values[6]) const;

    // Members from the edits (read) or into them. Reading refuses, naming
    // the field and changing no member, a tooth number outside 1-39 or a
    // value that is no number of a case.
    bool UpdateData(bool read);
    // Pin 1's end takes its start, and pin 2's its start.
    void OnCopyStart();
    QLineEdit* Edit(int id) const;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The edit of each member.
    float& Value(int id);
    int toothNumber = 0;
    float pin2StartY = 0, pin2EndY = 0, pin2EndX = 0, pin2StartX = 0;
    float pin1EndY = 0, pin1StartY = 0, pin1StartX = 0, pin1EndX = 0;
    float pin1StartZ = 0, pin1EndZ = 0, pin2StartZ = 0, pin2EndZ = 0;
    std::map<int, QLineEdit*> edits;
};
