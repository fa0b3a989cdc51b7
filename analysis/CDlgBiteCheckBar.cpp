/*
 * Turns slider movement into a kept position, a number beside the slider and a new place for the
 * bite check. ResetSlider returns to 0 without moving the check.
 */
#include "analysis/CDlgBiteCheckBar.h"

#include "app/ICaseWindow.h"
#include "app/IPanelCaseParts.h"
#include "app/PlanningCase.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

CDlgBiteCheckBar::CDlgBiteCheckBar() : Dialog("Bite Check") {}

BOOL CDlgBiteCheckBar::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    slider = new QSlider(Qt::Horizontal, d);
    slider->setObjectName(QString::number(kSlider));
    slider->setMinimumWidth(300);
    valueText = new QLabel(d);
    valueText->setObjectName(QString::number(kValueText));
    valueText->setMinimumWidth(40);
    QObject::connect(slider, &QSlider::valueChanged, d, [this](int p) { OnSliderMoved(p); });
    auto* layout = new QHBoxLayout(d);
    layout->addWidget(slider, 1);
    layout->addWidget(valueText);
    ResetSlider();
    return TRUE;
}

void CDlgBiteCheckBar::ResetSlider() {
    position = 0;
    if (!slider) return;
    // Without the blocker, setValue(0) from another position would run OnSliderMoved, which writes
    // "0" in the label and moves the check.
    const QSignalBlocker quiet(slider);
    slider->setRange(0, 200);
    slider->setValue(0);
    valueText->clear();
}

void CDlgBiteCheckBar::OnSliderMoved(int p) {
    position = p;
    if (valueText) valueText->setText(QString::number(p));
    // The check is looked up at each move; without a panel or check, only the position and its
    // text change.
    if (IBiteCheck* check = panel ? panel->GetCase().GetBiteCheck() : nullptr) check->SetPosition(float(p));
}

int CDlgBiteCheckBar::GetSliderPos() const { return slider ? slider->value() : 0; }

std::string CDlgBiteCheckBar::GetValueText() const { return valueText ? valueText->text().toStdString() : std::string(); }
