// The screenshot tool in the program's real window: button 28, a drag with the
// mouse over the jaws, and the BMP file it writes.
#include "OpenPanelFixture.h"

#include "app/ScreenShot.h"
#include "platform/fs.h"
#include "scene/ImageButton.h"
#include "scene/MalvoraInteractorStyle.h"
#include "support/TestOutput.h"

#include <QImage>
#include <QOpenGLWidget>

#include <cstdint>
#include <cstring>
#include <filesystem>

namespace {

std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

std::uint16_t U16(const std::string& bytes, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, bytes.data() + at, 2);
    return v;
}

class MainWindowShots : public OpenPanel {
protected:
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
        EXPECT_EQ(U32(bytes, 2), bytes.size());
        EXPECT_EQ(U16(bytes, 28), 24);
        const int width = static_cast<int>(U32(bytes, 18)), height = static_cast<int>(U32(bytes, 22));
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

}  // namespace

TEST_F(MainWindowShots, ScreenshotToolSavesThePanelInsideTheBandAsA24BitBitmap) {
    Open();
    ScreenShot* shot = panel->GetScreenShot();
    ASSERT_NE(shot, nullptr);
    panel->Render();
    QApplication::processEvents();
    const QPoint a(170, 160), b(560, 470);
    const std::string first = user / "jaws.bmp", second = user / "reversed.bmp";

    PressButton28();
    ASSERT_TRUE(shot->IsCaptureMode());
    QImage frame;
    {
        platform::Responder save({platform::Answer::Path(first)});
        frame = Drag(a, b);
        ASSERT_EQ(save.Prompts().size(), 1u);
        EXPECT_EQ(save.Prompts()[0].kind, platform::PromptKind::SaveFile);
        EXPECT_EQ(save.Prompts()[0].path, ScreenShot::kDefaultName);
    }
    EXPECT_FALSE(shot->IsCaptureMode());
    EXPECT_FALSE(shot->HasRectangle());
    EXPECT_TRUE(panel->GetInteractorStyle()->IsCameraInteractionEnabled());
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(first, bytes));
    ExpectPicture(bytes, frame, a, b);
    // The band as the user saw it before letting go.
    frame.save(QString::fromStdString(testsupport::TestOutputFile("malvora-screenshot-band.png").string()));
    std::filesystem::copy_file(first, testsupport::TestOutputFile("malvora-screenshot-tool.bmp"),
                               std::filesystem::copy_options::overwrite_existing);

    // The reversed drag writes the same file.
    PressButton28();
    {
        platform::Responder save({platform::Answer::Path(second)});
        Drag(b, a);
    }
    std::string reversed;
    ASSERT_TRUE(files::ReadFile(second, reversed));
    EXPECT_EQ(reversed, bytes);

    // A release without a move writes nothing and asks nothing.
    PressButton28();
    {
        platform::Responder none{std::initializer_list<platform::Answer>{}};
        QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, a);
        QApplication::processEvents();
        EXPECT_TRUE(none.Prompts().empty());
    }
    EXPECT_FALSE(shot->IsCaptureMode());

    // Cancelling the file dialog writes nothing.
    PressButton28();
    {
        platform::Responder cancel({platform::Answer::Cancel()});
        Drag(a, QPoint(300, 300));
        EXPECT_EQ(cancel.Prompts().size(), 1u);
    }
    int bitmaps = 0;
    for (const auto& entry : std::filesystem::directory_iterator(user.temp().path()))
        bitmaps += entry.path().extension() == ".bmp";
    EXPECT_EQ(bitmaps, 2);
}
