/*
 * Captions the step-range window and fixes its size when it is initialized.
 */
#include "analysis/CDlgAdjustRange.h"

#include <QDialog>

CDlgAdjustRange::CDlgAdjustRange() : Dialog("步距调节") {}

BOOL CDlgAdjustRange::OnInitDialog() {
    Dialog::OnInitDialog();
    GetDialogWidget()->setFixedSize(kWidth, kHeight);
    return TRUE;
}
