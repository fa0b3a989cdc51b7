// CBtnSt: a push button that paints itself: an icon or bitmap pair beside
// the caption, hover highlighting in flat style, an optional check-box mode,
// and a popup menu or URL opened on click; tooltip and cursor of its own.
#pragma once

#include "platform/ui.h"
#include "platform/window.h"

#include <memory>
#include <string>

class QPixmap;

class CBtnSt : public Window {
public:
    enum ColorIndex {
        BTNST_COLOR_BK_IN = 0,
        BTNST_COLOR_FG_IN = 1,
        BTNST_COLOR_BK_OUT = 2,
        BTNST_COLOR_FG_OUT = 3,
        BTNST_COLOR_BK_FOCUS = 4,
        BTNST_COLOR_FG_FOCUS = 5,
    };
    enum Align { ST_ALIGN_HORIZ = 0, ST_ALIGN_VERT = 1, ST_ALIGN_HORIZ_RIGHT = 2 };
    static constexpr DWORD BS_DEFPUSHBUTTON = 1;
    static constexpr DWORD BS_CHECKBOX = 2;
    static constexpr DWORD BS_OWNERDRAW = 11;
    static constexpr DWORD BS_TYPEMASK = 31;

    // Where the image and the caption go inside a button of the given size.
    struct Placement {
        RECT image;
        RECT caption;
    };
    static Placement Place(const RECT& client, SIZE image, bool hasCaption, int align, bool pressedShift);

    CBtnSt();
    ~CBtnSt() override;

    // Makes the button with the style of the dialog button it stands for:
    // a check-box style switches check-box mode on, a default push button
    // is remembered as default; the button then draws itself.
    BOOL Create(Window* parent, const RECT& rect, const std::string& caption, DWORD buttonStyle, UINT id);

    BOOL SetIcon(const std::string& iconIn, const std::string& iconOut = {});
    BOOL SetBitmaps(const std::string& bitmapIn, COLORREF transparentIn, const std::string& bitmapOut = {},
                    COLORREF transparentOut = 0);
    void SetFlat(bool flat = true, bool repaint = true);
    void SetAlign(int align, bool repaint = true);
    int GetAlign() const { return align_; }
    void SetCheck(int checked, bool repaint = true);
    int GetCheck() const { return checked_ ? 1 : 0; }
    bool IsCheckBox() const { return checkBox_; }
    void SetDrawBorder(bool on = true, bool repaint = true);
    void SetFlatFocus(bool on, bool repaint = true);
    void SetAlwaysTrack(bool on = true) { alwaysTrack_ = on; }
    void SetDefaultColors(bool repaint = true);
    DWORD SetColor(int index, COLORREF color, bool repaint = true);
    // 0, or 3 for an index above 5 (colour left as it was).
    DWORD GetColor(int index, COLORREF* color) const;
    void SetBtnCursor(UINT cursorId);
    void SetTooltipText(const std::string& text, bool activate = true);
    void ActivateTooltip(bool activate = true);
    void SetURL(const char* url);
    const std::string& GetURL() const { return url_; }
    // The menu's commands go to the owner; a copy is kept.
    void SetMenu(const PopupMenu* menu, Window* owner, bool repaint = true);
    void DrawTransparent(bool repaint = false);
    bool GetDefault() const { return default_; }
    bool IsHover() const { return hover_; }
    bool IsFlat() const { return flat_; }
    bool HasImages() const;

    // The click as the button's own notification: toggles in check-box mode,
    // else shows the menu, else opens the URL.
    void OnClicked();

protected:
    QWidget* CreateWidget(QWidget* parent, bool topLevel) override;

private:
    friend class BtnStWidget;
    void Paint(QPainter& p, bool pressed, bool focused, bool disabled);
    void SetHover(bool hover);
    void Repaint(bool repaint);

    bool flat_ = true;
    bool hover_ = false;
    bool transparent_ = false;
    bool default_ = false;
    bool checkBox_ = false;
    int align_ = ST_ALIGN_HORIZ;
    bool drawBorder_ = true;
    bool flatFocus_ = false;
    COLORREF colors_[6] = {};
    std::unique_ptr<PopupMenu> menu_;
    Window* menuOwner_ = nullptr;
    bool menuShowing_ = false;
    UINT cursorId_ = 0;
    std::string tooltip_;
    bool tooltipActive_ = false;
    bool alwaysTrack_ = false;
    bool checked_ = false;
    DWORD attachedType_ = 31;
    std::string url_;
    std::unique_ptr<QPixmap> imageIn_, imageOut_;
};
