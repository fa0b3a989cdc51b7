/*
 * Keeps one embrasure computation and shows it on a white canvas inside a dialog. Compute
 * refreshes the stored line and asks for a repaint, and the paint event later draws from that same
 * object. Compute may run before the window is created: the result is kept and appears with the
 * first paint.
 */
#include "analysis/CEmbrasureLine.h"

#include "model/ClinicalCrownMajorAxis.h"
#include "platform/DialogButtons.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Paints the computation on a white ground.
class EmbrasureCanvas : public QWidget {
public:
    EmbrasureCanvas(const EmbrasureLine& l, QWidget* parent) : QWidget(parent), line(l) {
        setMinimumSize(400, 420);
        // Without this flag Qt would not fill the widget with the white set in its palette.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1));
        painter.setFont(QFont("Liberation Sans", 8));
        line.Draw(painter);
    }

private:
    // A reference to the dialog's line, so each paint shows the latest result; the line must
    // outlive the canvas.
    const EmbrasureLine& line;
};

}  // namespace

CEmbrasureLine::CEmbrasureLine() : Dialog("Embrasure") {}

BOOL CEmbrasureLine::OnInitDialog() {
    Dialog::OnInitDialog();
    QDialog* d = GetDialogWidget();
    canvas = new EmbrasureCanvas(line, d);
    QPushButton* ok = CommandButton(*this, d, "OK", IDOK);
    QPushButton* cancel = CommandButton(*this, d, "Cancel", IDCANCEL);
    QHBoxLayout* buttons = ButtonRowRight({ok, cancel});
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(canvas, 1);
    layout->addLayout(buttons);
    return TRUE;
}

void CEmbrasureLine::Compute(OcclusalPlane& plane, DentalArchAssembly& arch, ClinicalCrownMajorAxis* axes) {
    // Adapts the crown axes to the point callback: null axes or a slot without a point give
    // nullopt.
    Compute(plane, arch, [axes](int slot) -> std::optional<Vector3d> {
        const float* p = axes ? axes->GetReferencePoint(slot) : nullptr;
        if (!p) return std::nullopt;
        return Vector3d(p[0], p[1], p[2]);
    });
}

void CEmbrasureLine::Compute(OcclusalPlane& plane, DentalArchAssembly& arch, const EmbrasureLine::AxisPoint& axisPoint) {
    line.Compute(plane, arch, axisPoint);
    if (canvas) canvas->update();
}
