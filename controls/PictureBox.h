// CPictureBox: shows bitmaps loaded from files and cycles through three.
#pragma once

#include "platform/window.h"

#include <memory>
#include <string>

class QPixmap;

class CPictureBox : public Window {
public:
    static constexpr int kSlots = 3;
    static constexpr DWORD kStyle = 0x5000000E;  // visible child, bitmap style

    CPictureBox();
    ~CPictureBox() override;

    BOOL Create(const RECT& rect, Window* parent, UINT id);
    // The point lies in the box (right and bottom edges excluded).
    bool HitTest(POINT pt) const;
    BOOL ShowBitmapFile(const std::string& path);
    BOOL LoadBitmapAt(int index, const std::string& path);
    void ShowImage(int index);
    void NextImage();

    int GetImageIndex() const { return current_; }
    const RECT& GetRect() const { return rect_; }
    // The bitmap shown (null when none).
    const QPixmap* GetShownBitmap() const { return shown_.get(); }

protected:
    QWidget* CreateWidget(QWidget* parent, bool topLevel) override;

private:
    void Show(const QPixmap& bitmap);

    RECT rect_{};
    UINT id_ = 0;
    std::unique_ptr<QPixmap> bitmaps_[kSlots];
    std::unique_ptr<QPixmap> shown_;
    int current_ = 0;
};
