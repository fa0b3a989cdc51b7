/*
 * Edits a tooth number and the coordinates of two pins. Control ids tie the parts together: kRows
 * gives their order, Value maps an id to its member and Edit maps it to its field. UpdateData
 * copies between members and fields, and both the copy button and OK go through it, so members
 * change only after every field has been accepted.
 */
#include "analysis/CDlgInputPin.h"

#include "controls/NumberField.h"
#include "platform/DialogButtons.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>

namespace {

// Each row: x, y and z of point "1" (the start), then of point "2" (the end).
const int kRows[2][6] = {
    {CDlgInputPin::kPin1StartX, CDlgInputPin::kPin1StartY, CDlgInputPin::kPin1StartZ, CDlgInputPin::kPin1EndX,
     CDlgInputPin::kPin1EndY, CDlgInputPin::kPin1EndZ},
    {CDlgInputPin::kPin2StartX, CDlgInputPin::kPin2StartY, CDlgInputPin::kPin2StartZ, CDlgInputPin::kPin2EndX,
     CDlgInputPin::kPin2EndY, CDlgInputPin::kPin2EndZ},
};

// The field of a pin value as the dialog shows it: the row, the point's
// column ("1" the start, "2" the end) and the axis.
std::string FieldName(int row, int k) {
    const char* axes = "xyz";
    // k runs over the six columns of kRows: row 1 with k = 4 gives "针2 2 y", as 4 is past the
    // first three and 4 % 3 is 1.
    return std::string(row == 0 ? "针1" : "针2") + " " + (k < 3 ? "1" : "2") + " " + axes[k % 3];
}

// "%g" keeps six significant digits, so 12.34567 shows as "12.3457", and reading the field back
// gives the rounded value.
std::string FloatText(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

}  // namespace

CDlgInputPin::CDlgInputPin(Window* parent) : Dialog("Dialog", parent) {}

// An id that is not listed also ends at pin2EndZ, so callers pass only ids from kRows.
float& CDlgInputPin::Value(int id) {
    switch (id) {
    case kPin2StartY: return pin2StartY;
    case kPin2EndY: return pin2EndY;
    case kPin2EndX: return pin2EndX;
    case kPin2StartX: return pin2StartX;
    case kPin1EndY: return pin1EndY;
    case kPin1StartY: return pin1StartY;
    case kPin1StartX: return pin1StartX;
    case kPin1EndX: return pin1EndX;
    case kPin1StartZ: return pin1StartZ;
    case kPin1EndZ: return pin1EndZ;
    case kPin2StartZ: return pin2StartZ;
    default: return pin2EndZ;
    }
}

void CDlgInputPin::GetPin(int pin, float values[6]) const {
    // Value returns a writable reference and is therefore not const; the cast is used here only to
    // read. Any pin other than 0 means the second.
    auto* self = const_cast<CDlgInputPin*>(this);
    for (int k = 0; k < 6; ++k) values[k] = self->Value(kRows[pin == 0 ? 0 : 1][k]);
}

// Null for an unknown id, and for all ids before OnInitDialog has filled the map; UpdateData tests
// for that.
QLineEdit* CDlgInputPin::Edit(int id) const {
    auto found = edits.find(id);
    return found != edits.end() ? found->second : nullptr;
}

BOOL CDlgInputPin::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    auto* grid = new QGridLayout(d);
    grid->setSizeConstraint(QLayout::SetFixedSize);
    // Creates a field and registers it under its id, without which UpdateData would pass it over.
    auto addEdit = [&](int id, int row, int column) {
        auto* edit = new QLineEdit(d);
        edit->setObjectName(QString::number(id));
        edit->setMaximumWidth(70);
        grid->addWidget(edit, row, column);
        edits[id] = edit;
    };
    grid->addWidget(new QLabel(QString::fromUtf8("牙号"), d), 0, 0);
    addEdit(kToothNumber, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("1"), d), 1, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(QStringLiteral("2"), d), 1, 5, Qt::AlignCenter);
    const char* rows[2] = {"针1", "针2"};
    for (int r = 0; r < 2; ++r) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[r]), d), 2 + r, 0);
        // Point 1 takes columns 1 to 3 and point 2 columns 4 to 6, which puts the headings in
        // columns 2 and 5 over the middle of each.
        for (int k = 0; k < 6; ++k) addEdit(kRows[r][k], 2 + r, 1 + k);
    }
    grid->addWidget(CommandButton(*this, d, "复制1", kCopyStart, ReturnKey::GoesToDialog), 4, 0);
    grid->addWidget(CommandButton(*this, d, "OK", IDOK), 4, 5);
    grid->addWidget(CommandButton(*this, d, "Cancel", IDCANCEL), 4, 6);
    // The tooth number starts as 0, outside the accepted 1 to 39, so one has to be entered before
    // OK is accepted.
    UpdateData(false);
    return TRUE;
}

bool CDlgInputPin::UpdateData(bool read) {
    if (!read) {
        if (QLineEdit* e = Edit(kToothNumber)) e->setText(QString::number(toothNumber));
        for (const auto& row : kRows)
            for (int id : row)
                if (QLineEdit* e = Edit(id)) e->setText(QString::fromStdString(FloatText(Value(id))));
        return true;
    }
    // Every field is checked before any member changes.
    int tooth = toothNumber;
    if (QLineEdit* e = Edit(kToothNumber); e && !numberfield::ReadWhole(e, kToothField, 1, 39, tooth)) return false;
    float values[2][6];
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 6; ++k) {
            // Starts from the member, so a value without a field keeps what it had.
            values[r][k] = Value(kRows[r][k]);
            QLineEdit* e = Edit(kRows[r][k]);
            if (e && !numberfield::ReadReal(e, FieldName(r, k), -kCoordinateLimit, kCoordinateLimit, values[r][k]))
                return false;
        }
    // Nothing can fail from here on, so either all members are taken over or none.
    toothNumber = tooth;
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 6; ++k) Value(kRows[r][k]) = values[r][k];
    return true;
}

void CDlgInputPin::OnCopyStart() {
    // Typed values reach the members first; otherwise the copy would use old starts and the final
    // write would overwrite what was typed. A refused field stops the copy, even an end field that
    // would be replaced.
    if (!UpdateData(true)) return;
    pin1EndX = pin1StartX;
    pin1EndY = pin1StartY;
    pin1EndZ = pin1StartZ;
    pin2EndX = pin2StartX;
    pin2EndY = pin2StartY;
    pin2EndZ = pin2StartZ;
    UpdateData(false);
}

void CDlgInputPin::OnOK() {
    // A refused field leaves the dialog open.
    if (!UpdateData(true)) return;
    Dialog::OnOK();
}

BOOL CDlgInputPin::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kCopyStart) {
        OnCopyStart();
        return TRUE;
    }
    return Dialog::OnCommand(wParam, lParam);
}
