/*
 * Lets the user pick one of two tooth-numbering schemes with a pair of radio buttons and hands the
 * choice to the read-out given to RunModal. Opening the dialog loads a string list from the
 * registry and turns its first two entries into radio states. Confirming applies the scheme,
 * copies the radios back into the list and writes it out; until then a click changes only the
 * dialog's own state.
 */
#include "analysis/CDlgSetPara.h"

#include "core/Registry.h"
#include "platform/DialogButtons.h"
#include "scene/MoveInfoAssembly.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdlib>

CDlgSetPara::CDlgSetPara() : Dialog("设  置") {}

void CDlgSetPara::RunModal(MoveInfoAssembly* readout, Window* parent) {
    moveInfo = readout;
    parent_ = parent;
    DoModal();
}

BOOL CDlgSetPara::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    auto* layout = new QVBoxLayout(d);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* box = new QGroupBox(QString::fromUtf8("牙齿名称设定"), d);
    auto* radios = new QVBoxLayout(box);
    international = new QRadioButton(QString::fromUtf8("国际标准"), box);
    international->setObjectName(QString::number(kInternational));
    // Qt's own exclusion is off, so the click handlers keep the pair exclusive; they also check a
    // button again that a second click has just switched off.
    international->setAutoExclusive(false);
    regional = new QRadioButton(QString::fromUtf8("区域设定"), box);
    regional->setObjectName(QString::number(kRegional));
    regional->setAutoExclusive(false);
    radios->addWidget(international);
    radios->addWidget(regional);
    layout->addWidget(box);
    auto* row = new QHBoxLayout;
    row->addWidget(CommandButton(*this, d, "确  定", IDOK));
    row->addWidget(CommandButton(*this, d, "取  消", IDCANCEL));
    layout->addLayout(row);
    QObject::connect(international, &QRadioButton::clicked, d, [this] { OnInternational(); });
    QObject::connect(regional, &QRadioButton::clicked, d, [this] { OnRegional(); });

    LoadSettings();
    ExchangeRadioStates(false);
    return TRUE;
}

void CDlgSetPara::LoadSettings() {
    CRegistry registry(HKEY_CURRENT_USER);
    // A key that does not open leaves the list as it was, and the radios are then set from that.
    if (!registry.Open(HKEY_CURRENT_USER, kKey)) return;
    registry.ReadStringArray(kValue, states);
    registry.Close();
}

void CDlgSetPara::SaveSettings() {
    // The key is made when it is missing, so that the choice is kept.
    CRegistry registry(HKEY_CURRENT_USER);
    if (!registry.CreateKey(HKEY_CURRENT_USER, kKey)) return;
    registry.WriteStringArray(kValue, states);
    registry.Close();
}

void CDlgSetPara::ExchangeRadioStates(bool save) {
    if (save) {
        // Resizing first makes both indexes valid whatever length the registry read left.
        states.resize(5);
        states[0] = IsInternationalChecked() ? "1" : "0";
        states[1] = regional && regional->isChecked() ? "1" : "0";
        return;
    }
    const bool first = !states.empty() && std::atoi(states[0].c_str()) != 0;
    const bool second = states.size() > 1 && std::atoi(states[1].c_str()) != 0;
    if (international) international->setChecked(first);
    if (regional) regional->setChecked(second);
    // With neither flag set the choice falls to regional, so "0" and "0" give scheme 2.
    if (!first && !second) OnRegional();
    namingScheme = IsInternationalChecked() ? 1 : 2;
}

bool CDlgSetPara::IsInternationalChecked() const { return international && international->isChecked(); }

void CDlgSetPara::OnInternational() {
    namingScheme = 1;
    // setChecked does not emit clicked, so the handlers cannot set each other off.
    if (international) international->setChecked(true);
    if (regional) regional->setChecked(false);
}

void CDlgSetPara::OnRegional() {
    namingScheme = 2;
    if (international) international->setChecked(false);
    if (regional) regional->setChecked(true);
}

void CDlgSetPara::OnOK() {
    if (moveInfo) moveInfo->SetNumbering(namingScheme);
    ExchangeRadioStates(true);
    SaveSettings();
    Dialog::OnOK();
}
