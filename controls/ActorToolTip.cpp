/*
 * Shows one of a fixed list of button names in a coloured label and converts scene points to
 * window positions. The text is kept as window text, from which it is read back, and copied to the
 * label if one exists.
 */
#include "controls/ActorToolTip.h"

#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include <QFont>
#include <QLabel>

namespace {

const char* const kTips[CActorToolTip::kTipCount] = {
    " 前视图 ",     " 后视图 ",     " 左视图 ",     " 右视图 ",   " 俯视图 ",   " 仰视图 ",
    " 放大 ",       " 缩小 ",       " 原始大小 ",   " 平行移动 ", " 显示上下颌 ", " 只显示上颌 ",
    " 只显示下颌 ", " 实体显示 ",   " 透明显示 ",   " 左右碰撞显示 ", " 上下碰撞显示 ", " 标尺 ",
    " 放置观察点 ", " 方案管理 ",   " 方案生成 ",   " 按钮 ",
};

}  // namespace

std::string CActorToolTip::TipText(int index) {
    return index >= 0 && index < kTipCount ? kTips[index] : std::string();
}

QWidget* CActorToolTip::CreateWidget(QWidget* parent, bool topLevel) {
    auto* label = new QLabel(parent);
    if (topLevel) label->setWindowFlags(Qt::ToolTip);
    QFont font("WenQuanYi Micro Hei");
    font.setPixelSize(15);
    font.setWeight(QFont::Normal);
    label->setFont(font);
    // Without this a child label would not fill its area with the palette's Window colour.
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(pal);
    return label;
}

void CActorToolTip::SetTipText(int index) {
    if (index < 0 || index >= kTipCount) return;
    SetWindowText(kTips[index]);
    if (auto* label = qobject_cast<QLabel*>(GetWidget())) label->setText(QString::fromUtf8(kTips[index]));
}

std::string CActorToolTip::GetTipText() const { return GetWindowText(); }

std::array<double, 2> CActorToolTip::WorldToWindow(const double world[3], vtkRenderer* renderer) {
    renderer->SetWorldPoint(world[0], world[1], world[2], 1.0);
    renderer->WorldToDisplay();
    double display[3];
    renderer->GetDisplayPoint(display);
    // VTK counts display y from the bottom edge, window positions from the top: in a window 600
    // high, display y 450 becomes 150. Without a render window the height is 0 and y just changes
    // sign.
    const int height = renderer->GetRenderWindow() ? renderer->GetRenderWindow()->GetSize()[1] : 0;
    return {display[0], height - display[1]};
}
