// One fixture for every test of the program window's shots: a test suite has
// one fixture type. Tests open the sample in the frame (Open) or start the
// program as its main does.
#pragma once

#include "OpenPanelFixture.h"
#include "PanelFixture.h"

#include "app/CMalvoraApp.h"
#include "app/CMainFrame.h"
#include "platform/process.h"

#include "scene/ImageButton.h"
#include "support/TestOutput.h"

#include <QImage>
#include <QOpenGLWidget>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace shots {

inline std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

inline std::uint16_t U16(const std::string& bytes, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
}

}  // namespace shots

class MainWindowShots : public OpenPanel {
protected:
    // The program started as its main starts it, on a copy of the sample case.
    void StartProgram() {
        std::filesystem::copy(fixtures::SampleCaseFolder(), user / "program-case",
                              std::filesystem::copy_options::recursive);
        platform::EnsureApplication();
        const std::string commandLine = CMalvoraApp::AbsoluteCommandLine(
            process::ExecutablePath(), {user / "program-case/toothdata.dat"}, "");
        app = std::make_unique<CMalvoraApp>();
        ASSERT_TRUE(app->InitInstance(MALVORA_PROGRAM_FOLDER, commandLine));
        panel = app->GetMainWnd()->GetDisplayPanel();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel->GetWidget()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::GLSurfaceReady(panel->GetSafeHwnd()); }, 5000));
        ASSERT_NE(panel->dentalArch, nullptr);
        QTest::qWait(200);
        panel->Render();
    }
    void TearDown() override {
        if (app) {
            app->CloseMainWindow();
            app.reset();
            panel = nullptr;
            arch = nullptr;
        }
        OpenPanel::TearDown();
    }
    // A double click at a display point (origin bottom left, as VTK counts).
    void DoubleClickAt(int x, int y) {
        QWidget* widget = panel->GetWidget();
        const QPoint p(x, widget->height() - 1 - y);
        // The press and release before it, as a mouse makes them.
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, p);
        QApplication::processEvents();
    }
    // Where the centre of a tooth's crown is drawn.
    void DisplayPointOf(ToothActor* tooth, int& x, int& y) {
        const double* c = tooth->GetCenter();
        double d[3];
        panel->GetSceneRenderer()->WorldToDisplay(c[0], c[1], c[2], d);
        x = int(d[0] + 0.5);
        y = int(d[1] + 0.5);
    }
    void Save(const std::string& name) {
        panel->Render();
        QImage image = static_cast<QOpenGLWidget*>(panel->GetWidget())->grabFramebuffer();
        EXPECT_TRUE(image.save(QString::fromStdString(testsupport::TestOutputFile(name).string())));
    }

    std::unique_ptr<CMalvoraApp> app;
    QWidget* Widget() const { return panel->GetWidget(); }
    QImage Frame() const { return static_cast<QOpenGLWidget*>(Widget())->grabFramebuffer(); }
    void PressButton28() {
        ImageButton button;
        button.SetId(28);
        panel->OnToolButton(&button);
    }
    // Press at a, move to b in steps, and the frame as drawn just before the release.
    QImage Drag(QPoint a, QPoint b) {
        QTest::mousePress(Widget(), Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 4; ++i) QTest::mouseMove(Widget(), a + (b - a) * i / 4);
        QApplication::processEvents();
        const QImage frame = Frame();
        QTest::mouseRelease(Widget(), Qt::LeftButton, Qt::NoModifier, b);
        QApplication::processEvents();
        return frame;
    }
    // The file's pixels against the frame's, the region one pixel inside the band.
    void ExpectPicture(const std::string& bytes, const QImage& frame, QPoint a, QPoint b) {
        ASSERT_GE(bytes.size(), 54u);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(shots::U32(bytes, 2), bytes.size());
        EXPECT_EQ(shots::U16(bytes, 28), 24);
        const int width = static_cast<int>(shots::U32(bytes, 18)), height = static_cast<int>(shots::U32(bytes, 22));
        const int left = std::min(a.x(), b.x()) + 1, top = std::min(a.y(), b.y()) + 1;
        EXPECT_EQ(width, std::abs(b.x() - a.x()) - 2);
        EXPECT_EQ(height, std::abs(b.y() - a.y()) - 2);
        const int rowBytes = (24 * width + 31) / 32 * 4;
        ASSERT_EQ(bytes.size(), 54u + static_cast<std::size_t>(rowBytes) * height);
        int mismatches = 0;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                // Rows run bottom-up in the file.
                const std::size_t at = 54 + static_cast<std::size_t>(height - 1 - row) * rowBytes + col * 3;
                const QRgb drawn = frame.pixel(left + col, top + row);
                const QRgb stored = qRgb(static_cast<unsigned char>(bytes[at + 2]),
                                         static_cast<unsigned char>(bytes[at + 1]),
                                         static_cast<unsigned char>(bytes[at]));
                if (drawn != stored && mismatches++ < 5)
                    ADD_FAILURE() << "at " << col << "," << row << " drawn " << std::hex << drawn << " stored " << stored;
            }
        EXPECT_EQ(mismatches, 0);
    }
};

