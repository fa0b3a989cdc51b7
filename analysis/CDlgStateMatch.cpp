/*
 * Builds a fixed-size dialog with a jaw list above a right-aligned row of two buttons.
 */
#include "analysis/CDlgStateMatch.h"

#include "platform/DialogButtons.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CDlgStateMatch::CDlgStateMatch() : Dialog("状态匹配") {}

BOOL CDlgStateMatch::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    auto* layout = new QVBoxLayout(d);
    // The dialog follows the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    jawTypes = new QComboBox(d);
    jawTypes->setObjectName(QString::number(kJawType));
    // A sorted list: these are already in their sorted (GBK and pinyin) order.
    for (const char* entry : {"请选择颌类型", "上颌", "下颌"}) jawTypes->addItem(QString::fromUtf8(entry));
    // Entry 0 is a prompt, not a jaw, so no jaw is chosen at the start; 1 is the upper jaw and 2
    // the lower.
    jawTypes->setCurrentIndex(0);
    layout->addWidget(jawTypes);
    layout->addLayout(ButtonRowRight({CommandButton(*this, d, QString::fromUtf8("导入匹配文件"), kImportMatchFile),
                                      CommandButton(*this, d, QString::fromUtf8("保存匹配状态"), kSaveMatchState)}));
    return TRUE;
}
