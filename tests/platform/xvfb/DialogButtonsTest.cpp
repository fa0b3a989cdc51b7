// Command buttons driven as a user drives them: a click through the window
// system reaches the dialog as the button's id, and Return on a focused
// button clicks that button or goes to the dialog, as the button was made.
#include "platform/DialogButtons.h"
#include "platform/ui.h"
#include "support/WindowSystemInput.h"
#include "support/WindowExposed.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <optional>

namespace {

namespace xinput = testsupport::xinput;

constexpr UINT kRedo = 1001;

// Redo, OK and Cancel in one row. What ended the dialog is kept: OK and
// Cancel end it as any dialog's do, Redo with its own id.
class RowDialog : public Dialog {
public:
    explicit RowDialog(ReturnKey returnKey) : Dialog("Buttons"), returnKey_(returnKey) {}

    BOOL OnInitDialog() override {
        QDialog* d = GetDialogWidget();
        auto* layout = new QVBoxLayout(d);
        layout->addStretch();
        layout->addLayout(ButtonRowRight({CommandButton(*this, d, "Redo", kRedo, returnKey_),
                                          CommandButton(*this, d, "确  定", IDOK, returnKey_),
                                          CommandButton(*this, d, "Cancel", IDCANCEL, returnKey_)}));
        d->resize(360, 120);
        return TRUE;
    }
    void OnOK() override {
        endedBy = IDOK;
        Dialog::OnOK();
    }
    void OnCancel() override {
        endedBy = IDCANCEL;
        Dialog::OnCancel();
    }

    std::optional<int> endedBy;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (LOWORD(wParam) != kRedo) return Dialog::OnCommand(wParam, lParam);
        endedBy = kRedo;
        EndDialog(kRedo);
        return TRUE;
    }

private:
    ReturnKey returnKey_;
};

QPushButton* ButtonOf(RowDialog& dialog, UINT id) {
    return dialog.GetDialogWidget()->findChild<QPushButton*>(QString::number(id));
}

enum class Input { Click, ReturnWhileFocused };

struct Case {
    const char* what;
    ReturnKey returnKey;
    Input input;
    UINT button;  // clicked, or focused before Return
    const char* text;
    int endedBy;
};

TEST(DialogButtons, UserInputEndsTheDialogWithTheButtonsIdOrTheDialogsOwn) {
    platform::EnsureApplication();
    ASSERT_TRUE(xinput::Available()) << "the display has no X test extension";
    const Case cases[] = {
        {"a click on a button of the dialog's own", ReturnKey::ClicksButton, Input::Click, kRedo, "Redo", kRedo},
        {"a click on OK", ReturnKey::GoesToDialog, Input::Click, IDOK, "确  定", IDOK},
        {"a click on Cancel", ReturnKey::ClicksButton, Input::Click, IDCANCEL, "Cancel", IDCANCEL},
        {"Return on Cancel that takes it", ReturnKey::ClicksButton, Input::ReturnWhileFocused, IDCANCEL, "Cancel",
         IDCANCEL},
        {"Return on Cancel that passes it on", ReturnKey::GoesToDialog, Input::ReturnWhileFocused, IDCANCEL, "Cancel",
         IDOK},
        {"Return on Redo that passes it on", ReturnKey::GoesToDialog, Input::ReturnWhileFocused, kRedo, "Redo", IDOK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RowDialog dialog(c.returnKey);
        ASSERT_TRUE(dialog.CreateModeless());
        dialog.ShowWindow(SW_SHOW);
        ASSERT_TRUE(testsupport::WaitUntilExposed(dialog.GetDialogWidget()));
        QPushButton* button = ButtonOf(dialog, c.button);
        ASSERT_NE(button, nullptr) << "no button named " << c.button;
        EXPECT_EQ(button->text(), QString::fromUtf8(c.text));
        const QPoint middle = button->mapToGlobal(button->rect().center());
        if (c.input == Input::Click) {
            xinput::Click(middle);
        } else {
            // Pressed, then let go off the button: it takes the focus
            // without being clicked.
            xinput::MoveTo(middle);
            xinput::Press();
            xinput::MoveTo(dialog.GetDialogWidget()->mapToGlobal(QPoint(10, 10)));
            xinput::Release();
            xinput::Settle();
            ASSERT_EQ(QApplication::focusWidget(), button);
            ASSERT_FALSE(dialog.endedBy.has_value()) << "pressing and letting go off the button clicked it";
            xinput::Key(XK_Return);
        }
        xinput::Settle();
        EXPECT_EQ(dialog.endedBy, std::optional<int>(c.endedBy));
        dialog.DestroyWindow();
    }
}

}  // namespace
