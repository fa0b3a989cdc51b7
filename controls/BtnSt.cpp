/*
 * Runs an owner-drawn push button that can also act as a check box, open a menu or open a link. A
 * Qt widget receives the events and passes clicks, hover changes and painting to its CBtnSt, whose
 * fields hold look and state. Setters change those fields and may request a repaint, which does
 * nothing until the widget exists. Paint then reads the fields afresh and draws from the
 * background up to the focus mark.
 */
#include "controls/BtnSt.h"

#include "controls/SysColors.h"
#include "platform/process.h"

#include <QApplication>
#include <QBitmap>
#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionFocusRect>

#include <algorithm>

// The Qt half of the button. It stores no look of its own: hover, check and menu state live in
// ctrl_, which must outlive it.
class BtnStWidget : public QPushButton {
public:
    BtnStWidget(CBtnSt* ctrl, QWidget* parent) : QPushButton(parent), ctrl_(ctrl) {
        connect(this, &QPushButton::clicked, this, [this] {
            // The parent is told before OnClicked runs, so a handler called by this message still
            // reads a check box's old state.
            if (HWND parentHwnd = ::GetParent(ctrl_->GetSafeHwnd()))
                ::SendMessage(parentHwnd, WM_COMMAND, MAKEWPARAM(static_cast<int>(ctrl_->GetDlgCtrlID()), BN_CLICKED),
                              reinterpret_cast<LPARAM>(ctrl_->GetSafeHwnd()));
            ctrl_->OnClicked();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool selected = isDown();
        // Three states share the pressed look: held down, checked, or menu open. The last needs
        // its own flag because Qt emits clicked after the button has come up again.
        const bool pressed = selected || (ctrl_->checkBox_ && ctrl_->checked_) || ctrl_->menuShowing_;
        ctrl_->Paint(p, pressed, hasFocus(), !isEnabled());
    }
    void enterEvent(QEvent* e) override {
        QPushButton::enterEvent(e);
        if (!ctrl_->flat_) return;
        // With the left button held, entering starts no new highlight, so a drag begun elsewhere
        // does not light up the buttons it crosses. Otherwise the application needs an active
        // window, unless alwaysTrack_ is set.
        if (!(QApplication::mouseButtons() & Qt::LeftButton) || ctrl_->hover_)
            ctrl_->SetHover(ctrl_->alwaysTrack_ || QApplication::activeWindow() != nullptr);
    }
    void leaveEvent(QEvent* e) override {
        QPushButton::leaveEvent(e);
        ctrl_->SetHover(false);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QPushButton::focusOutEvent(e);
        ctrl_->SetHover(false);
    }
    void changeEvent(QEvent* e) override {
        QPushButton::changeEvent(e);
        if (e->type() == QEvent::EnabledChange && !isEnabled()) {
            ctrl_->SetHover(false);
            if (hasFocus()) focusNextChild();
        } else if (e->type() == QEvent::ActivationChange && !window()->isActiveWindow() && !ctrl_->alwaysTrack_) {
            ctrl_->SetHover(false);
        }
    }
    // A double click counts as a single click.
    void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }

private:
    CBtnSt* ctrl_;
};

CBtnSt::CBtnSt() { SetDefaultColors(false); }
// BtnStWidget keeps a bare pointer to this object, so the window is taken down before the members
// go.
CBtnSt::~CBtnSt() { DestroyWindow(); }

QWidget* CBtnSt::CreateWidget(QWidget* parent, bool) { return new BtnStWidget(this, parent); }

BOOL CBtnSt::Create(Window* parent, const RECT& rect, const std::string& caption, DWORD buttonStyle, UINT id) {
    DWORD type = buttonStyle & BS_TYPEMASK;
    // Tests one bit rather than equality: BS_CHECKBOX is 2, so BS_AUTOCHECKBOX (3) passes too,
    // while BS_DEFPUSHBUTTON (1) does not.
    checkBox_ = (type & BS_CHECKBOX) != 0;
    if (type == BS_DEFPUSHBUTTON) {
        default_ = true;
        type = 0;
    }
    attachedType_ = type;
    // The caller's type bits give way to owner drawing; what they asked for survives in checkBox_,
    // default_ and attachedType_.
    const DWORD style = (buttonStyle & ~BS_TYPEMASK) | BS_OWNERDRAW | WS_CHILD | WS_VISIBLE;
    if (!Window::Create(parent, rect, style, id, caption)) return FALSE;
    // Paint takes the caption from the QPushButton, so it must be stored there as well. The cast
    // relies on CreateWidget returning a BtnStWidget.
    static_cast<QPushButton*>(GetWidget())->setText(QString::fromStdString(caption));
    return TRUE;
}

void CBtnSt::Repaint(bool repaint) {
    if (repaint && GetWidget()) GetWidget()->update();
}

void CBtnSt::SetHover(bool hover) {
    if (hover_ == hover) return;
    hover_ = hover;
    Repaint(true);
}

bool CBtnSt::HasImages() const { return imageIn_ != nullptr; }

// The old images go before loading, so a failed iconIn leaves the button with none. A failed
// iconOut still returns TRUE, and Paint then uses imageIn_ in both states.
BOOL CBtnSt::SetIcon(const std::string& iconIn, const std::string& iconOut) {
    imageIn_.reset();
    imageOut_.reset();
    auto in = std::make_unique<QPixmap>();
    if (!in->load(QString::fromStdString(iconIn))) return FALSE;
    imageIn_ = std::move(in);
    if (!iconOut.empty()) {
        auto out = std::make_unique<QPixmap>();
        if (out->load(QString::fromStdString(iconOut))) imageOut_ = std::move(out);
    }
    Repaint(true);
    return TRUE;
}

BOOL CBtnSt::SetBitmaps(const std::string& bitmapIn, COLORREF transparentIn, const std::string& bitmapOut,
                        COLORREF transparentOut) {
    imageIn_.reset();
    imageOut_.reset();
    auto load = [](const std::string& path, COLORREF transparent) -> std::unique_ptr<QPixmap> {
        auto bitmap = std::make_unique<QPixmap>();
        if (!bitmap->load(QString::fromStdString(path))) return nullptr;
        // Pixels of the transparent colour show the background.
        bitmap->setMask(bitmap->createMaskFromColor(ToQColor(transparent), Qt::MaskInColor));
        return bitmap;
    };
    imageIn_ = load(bitmapIn, transparentIn);
    if (!imageIn_) return FALSE;
    if (!bitmapOut.empty()) imageOut_ = load(bitmapOut, transparentOut);
    Repaint(true);
    return TRUE;
}

void CBtnSt::SetFlat(bool flat, bool repaint) {
    flat_ = flat;
    Repaint(repaint);
}

void CBtnSt::SetAlign(int align, bool repaint) {
    if (align < ST_ALIGN_HORIZ || align > ST_ALIGN_HORIZ_RIGHT) return;
    align_ = align;
    Repaint(repaint);
}

// Ignored unless the button was created as a check box. There is no third state: 2 counts as
// checked, like 1.
void CBtnSt::SetCheck(int checked, bool repaint) {
    if (!checkBox_) return;
    checked_ = checked != 0;
    Repaint(repaint);
}

void CBtnSt::SetDrawBorder(bool on, bool repaint) {
    drawBorder_ = on;
    Repaint(repaint);
}

void CBtnSt::SetFlatFocus(bool on, bool repaint) {
    flatFocus_ = on;
    Repaint(repaint);
}

void CBtnSt::SetDefaultColors(bool repaint) {
    const COLORREF face = GetSysColor(COLOR_BTNFACE), text = GetSysColor(COLOR_BTNTEXT);
    // Even slots hold backgrounds and odd slots text colours, so the BTNST_COLOR_ indexes must
    // keep that alternation.
    for (int i = 0; i < 6; ++i) colors_[i] = i % 2 == 0 ? face : text;
    Repaint(repaint);
}

// Returns 0 on success and 3 for an index outside 0-5, which changes nothing.
DWORD CBtnSt::SetColor(int index, COLORREF color, bool repaint) {
    if (index < 0 || index > 5) return 3;
    colors_[index] = color;
    Repaint(repaint);
    return 0;
}

DWORD CBtnSt::GetColor(int index, COLORREF* color) const {
    if (index < 0 || index > 5) return 3;
    *color = colors_[index];
    return 0;
}

void CBtnSt::SetBtnCursor(UINT cursorId) {
    cursorId_ = cursorId;
    QWidget* w = GetWidget();
    if (!w) return;
    if (!cursorId) {
        w->unsetCursor();
        return;
    }
    // LoadCursor hands out the Qt shape plus one.
    const auto handle = reinterpret_cast<std::uintptr_t>(LoadCursor(nullptr, cursorId));
    // The offset of one lets Qt::ArrowCursor, whose value is 0, arrive as handle 1 and stay
    // distinct from a null handle.
    if (handle) w->setCursor(static_cast<Qt::CursorShape>(handle - 1));
}

void CBtnSt::SetTooltipText(const std::string& text, bool activate) {
    tooltip_ = text;
    ActivateTooltip(activate);
}

// Switching off gives Qt an empty string, which shows no tip, but tooltip_ keeps the text for a
// later activation.
void CBtnSt::ActivateTooltip(bool activate) {
    tooltipActive_ = activate;
    if (QWidget* w = GetWidget()) w->setToolTip(activate ? QString::fromStdString(tooltip_) : QString());
}

void CBtnSt::SetURL(const char* url) {
    url_.clear();
    if (!url) return;
    // At most 259 bytes and never half a UTF-8 character.
    std::string s = url;
    if (s.size() > 259) {
        // Steps back while the first byte to be dropped is a continuation byte. In a text of
        // three-byte characters, byte 259 is the second byte of the character starting at 258, so
        // 258 bytes remain: 86 whole characters.
        size_t cut = 259;
        while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
        s.resize(cut);
    }
    url_ = s;
}

// The button keeps its own PopupMenu object, copied from the caller's; a null menu removes it. The
// owner is held by pointer and must still exist when a click opens the menu.
void CBtnSt::SetMenu(const PopupMenu* menu, Window* owner, bool repaint) {
    menu_ = menu ? std::make_unique<PopupMenu>(*menu) : nullptr;
    menuOwner_ = owner;
    Repaint(repaint);
}

void CBtnSt::DrawTransparent(bool repaint) {
    transparent_ = true;
    // The attribute is set only on an existing widget; transparent_ by itself already stops Paint
    // from filling the background.
    if (QWidget* w = GetWidget()) w->setAttribute(Qt::WA_TranslucentBackground, true);
    Repaint(repaint);
}

// One action per click, in fixed precedence: a check box toggles and ignores any menu or URL, and
// a menu hides the URL.
void CBtnSt::OnClicked() {
    if (checkBox_) {
        checked_ = !checked_;
        Repaint(true);
    } else if (menu_) {
        RECT r;
        GetClientRect(&r);
        // The menu's top left corner goes to the button's bottom left corner, in screen
        // coordinates.
        POINT pt{0, r.bottom};
        ::ClientToScreen(GetSafeHwnd(), &pt);
        // Set around the TrackPopupMenu call so that Paint keeps the button looking pressed while
        // the menu is up.
        menuShowing_ = true;
        Repaint(true);
        menu_->TrackPopupMenu(TPM_LEFTALIGN, pt.x, pt.y, menuOwner_);
        menuShowing_ = false;
        Repaint(true);
    } else if (!url_.empty()) {
        process::OpenDocument(url_);
    }
}

// Places the image and the area left for the caption. In a 100 x 30 client with a 16 x 16 image,
// the default case puts the image at (3, 7) and starts the caption at x 22; ST_ALIGN_HORIZ_RIGHT
// puts the image at x 81 with the caption from 3 to 81; ST_ALIGN_VERT puts it at y 3 with the
// caption from y 19. Without a caption the image is centred.
CBtnSt::Placement CBtnSt::Place(const RECT& client, SIZE image, bool hasCaption, int align, bool pressedShift) {
    Placement p{};
    const LONG w = client.right - client.left, h = client.bottom - client.top;
    LONG x = client.left + (w - image.cx) / 2;
    LONG y = client.top + (h - image.cy) / 2;
    p.caption = client;
    if (hasCaption) {
        switch (align) {
        case ST_ALIGN_VERT:
            y = client.top + 3;
            p.caption.top = y + image.cy;
            break;
        case ST_ALIGN_HORIZ_RIGHT:
            x = client.right - 3 - image.cx;
            p.caption.left = client.left + 3;
            p.caption.right = x;
            break;
        default:
            x = client.left + 3;
            p.caption.left = x + image.cx + 3;
            break;
        }
    }
    // Moves only the image; Paint shifts the caption itself.
    if (pressedShift) {
        ++x;
        ++y;
    }
    p.image = RECT{x, y, x + image.cx, y + image.cy};
    return p;
}

void CBtnSt::Paint(QPainter& p, bool pressed, bool focused, bool disabled) {
    QWidget* w = GetWidget();
    QRect item = w->rect();
    // This frame takes one pixel on each side and item shrinks by it, so all later drawing stays
    // inside: an 80 x 24 button leaves 78 x 22.
    if (!flat_ && (focused || default_)) {
        p.setPen(Qt::black);
        p.drawRect(item.adjusted(0, 0, -1, -1));
        item.adjust(1, 1, -1, -1);
    }
    // Background.
    if (!transparent_) {
        // Hover and pressed outrank focus, so a focused button still reacts visibly to the
        // pointer.
        const COLORREF bk = (hover_ || pressed) ? colors_[BTNST_COLOR_BK_IN]
                            : focused            ? colors_[BTNST_COLOR_BK_FOCUS]
                                                 : colors_[BTNST_COLOR_BK_OUT];
        p.fillRect(item, ToQColor(bk));
    }
    // Border.
    const QColor highlight = ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)), shadow = ToQColor(GetSysColor(COLOR_BTNSHADOW));
    // The second colour is drawn last and so owns the top right and bottom left corners, which
    // both passes touch.
    auto frame3d = [&](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    if (pressed) {
        if (!flat_) {
            p.setPen(shadow);
            p.drawRect(item.adjusted(0, 0, -1, -1));
        } else if (drawBorder_) {
            frame3d(item, shadow, highlight);
        }
    } else if (!flat_) {
        // Two nested one-pixel frames give the raised edge; the inner one must be inset by one or
        // it would cover the outer.
        frame3d(item, highlight, ToQColor(GetSysColor(COLOR_3DDKSHADOW)));
        frame3d(item.adjusted(1, 1, -1, -1), ToQColor(GetSysColor(COLOR_3DLIGHT)), shadow);
    } else if (hover_ && drawBorder_) {
        frame3d(item, highlight, shadow);
    }
    // Image and caption.
    const QString caption = static_cast<QPushButton*>(w)->text();
    const bool shift = pressed && !checkBox_;
    const QPixmap* image = nullptr;
    if (imageIn_) {
        // A check box picks its image by state alone, so hovering never makes it look checked;
        // other buttons also switch on hover.
        const bool useIn = checkBox_ ? pressed : (pressed || hover_);
        image = useIn || !imageOut_ ? imageIn_.get() : imageOut_.get();
    }
    // QRect::right() is the last pixel inside while RECT's right edge lies one past it: a width of
    // 80 from 0 gives 79 and 80.
    const RECT client{item.left(), item.top(), item.right() + 1, item.bottom() + 1};
    const SIZE size = image ? SIZE{image->width(), image->height()} : SIZE{0, 0};
    Placement place = Place(client, size, !caption.isEmpty(), image ? align_ : -1, shift);
    // Without an image Place still reserves its margins, so the caption gets the whole client area
    // back.
    if (!image) place.caption = client;
    if (image) {
        if (disabled) {
            p.setOpacity(0.4);
            p.drawPixmap(place.image.left, place.image.top, *image);
            p.setOpacity(1.0);
        } else {
            p.drawPixmap(place.image.left, place.image.top, *image);
        }
    }
    if (!caption.isEmpty()) {
        QRect area(place.caption.left, place.caption.top, place.caption.right - place.caption.left,
                   place.caption.bottom - place.caption.top);
        if (shift) area.translate(1, 1);
        const int flags = Qt::AlignCenter | Qt::TextWordWrap;
        p.setFont(w->font());
        if (disabled) {
            // A light copy one pixel down and right, then a shadow-coloured copy over it, gives
            // the engraved look of disabled text.
            p.setPen(highlight);
            p.drawText(area.translated(1, 1), flags, caption);
            p.setPen(shadow);
            p.drawText(area, flags, caption);
        } else {
            p.setPen(ToQColor((hover_ || pressed) ? colors_[BTNST_COLOR_FG_IN] : colors_[BTNST_COLOR_FG_OUT]));
            p.drawText(area, flags, caption);
        }
    }
    // A flat button shows keyboard focus only when flatFocus_ asks for it.
    if (focused && (!flat_ || flatFocus_)) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(item.adjusted(3, 3, -4, -4));
    }
}
