/*
 * Shows one bitmap at a time in a label and keeps up to kSlots more ready for display by index.
 * LoadBitmapAt fills a slot without displaying it, ShowImage displays one, and NextImage steps
 * through them in a ring. Each picture goes through Show, which keeps a copy and resizes rect_,
 * the area HitTest uses, to fit it.
 */
#include "controls/PictureBox.h"

#include <QLabel>
#include <QPixmap>

CPictureBox::CPictureBox() = default;
CPictureBox::~CPictureBox() { DestroyWindow(); }

QWidget* CPictureBox::CreateWidget(QWidget* parent, bool) {
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

BOOL CPictureBox::Create(const RECT& rect, Window* parent, UINT id) {
    rect_ = rect;
    id_ = id;
    return Window::Create(parent, rect, kStyle, id);
}

bool CPictureBox::HitTest(POINT pt) const {
    return pt.x >= rect_.left && pt.x < rect_.right && pt.y >= rect_.top && pt.y < rect_.bottom;
}

void CPictureBox::Show(const QPixmap& bitmap) {
    shown_ = std::make_unique<QPixmap>(bitmap);
    auto* label = qobject_cast<QLabel*>(GetWidget());
    if (!label) return;
    label->setPixmap(bitmap);
    // A bitmap control takes the size of its bitmap.
    label->resize(bitmap.size());
    RECT client;
    GetClientRect(&client);
    rect_.right = rect_.left + client.right;
    rect_.bottom = rect_.top + client.bottom;
}

BOOL CPictureBox::ShowBitmapFile(const std::string& path) {
    QPixmap bitmap;
    if (!bitmap.load(QString::fromStdString(path))) return FALSE;
    Show(bitmap);
    return TRUE;
}

BOOL CPictureBox::LoadBitmapAt(int index, const std::string& path) {
    if (index < 0 || index >= kSlots) return FALSE;
    auto bitmap = std::make_unique<QPixmap>();
    if (!bitmap->load(QString::fromStdString(path))) return FALSE;
    bitmaps_[index] = std::move(bitmap);
    return TRUE;
}

void CPictureBox::ShowImage(int index) {
    if (index < 0 || index >= kSlots) return;
    // The index moves even when the slot is empty, so NextImage can step past a gap while the
    // earlier picture stays up: after 2 comes (2 + 1) % 3 = 0.
    current_ = index;
    if (bitmaps_[index]) Show(*bitmaps_[index]);
}

void CPictureBox::NextImage() { ShowImage((current_ + 1) % kSlots); }
