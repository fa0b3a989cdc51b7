#include "analysis/CDlgInputPin.h"

#include "platform/DialogButtons.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace {

// Each row: x, y and z of point "1" (the start), then of point "2" (the end).
const int kRows[2][6] = {
    {CDlgInputPin::kPin1StartX, CDlgInputPin::kPin1StartY, CDlgInputPin::kPin1StartZ, CDlgInputPin::kPin1EndX,
     CDlgInputPin::kPin1EndY, CDlgInputPin::kPin1EndZ},
    {CDlgInputPin::kPin2StartX, CDlgInputPin::kPin2StartY, CDlgInputPin::kPin2StartZ, CDlgInputPin::kPin2EndX,
     CDlgInputPin::kPin2EndY, CDlgInputPin::kPin2EndZ},
};

std::string FloatText(float v) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

}  // namespace

CDlgInputPin::CDlgInputPin(Window* parent) : Dialog("Dialog", parent) {}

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
    auto* self = const_cast<CDlgInputPin*>(this);
    for (int k = 0; k < 6; ++k) values[k] = self->Value(kRows[pin == 0 ? 0 : 1][k]);
}

QLineEdit* CDlgInputPin::Edit(int id) const {
    auto found = edits.find(id);
    return found != edits.end() ? found->second : nullptr;
}

BOOL CDlgInputPin::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    auto* grid = new QGridLayout(d);
    grid->setSizeConstraint(QLayout::SetFixedSize);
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
        for (int k = 0; k < 6; ++k) addEdit(kRows[r][k], 2 + r, 1 + k);
    }
    grid->addWidget(CommandButton(*this, d, "复制1", kCopyStart, ReturnKey::GoesToDialog), 4, 0);
    grid->addWidget(CommandButton(*this, d, "OK", IDOK), 4, 5);
    grid->addWidget(CommandButton(*this, d, "Cancel", IDCANCEL), 4, 6);
    UpdateData(false);
    return TRUE;
}

void CDlgInputPin::UpdateData(bool read) {
    if (QLineEdit* e = Edit(kToothNumber)) {
        if (read) toothNumber = std::atoi(e->text().toStdString().c_str());
        else e->setText(QString::number(toothNumber));
    }
    for (const auto& row : kRows)
        for (int id : row)
            if (QLineEdit* e = Edit(id)) {
                if (read) Value(id) = static_cast<float>(std::atof(e->text().toStdString().c_str()));
                else e->setText(QString::fromStdString(FloatText(Value(id))));
            }
}

void CDlgInputPin::OnCopyStart() {
    UpdateData(true);
    pin1EndX = pin1StartX;
    pin1EndY = pin1StartY;
    pin1EndZ = pin1StartZ;
    pin2EndX = pin2StartX;
    pin2EndY = pin2StartY;
    pin2EndZ = pin2StartZ;
    UpdateData(false);
}

void CDlgInputPin::OnOK() {
    UpdateData(true);
    Dialog::OnOK();
}

BOOL CDlgInputPin::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == kCopyStart) {
        OnCopyStart();
        return TRUE;
    }
    return Dialog::OnCommand(wParam, lParam);
}
