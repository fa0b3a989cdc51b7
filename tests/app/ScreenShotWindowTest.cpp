// The screenshot tool in the program's real window: button 28, a drag with the
// mouse over the jaws, and the BMP file it writes.
#include "MainWindowShots.h"

#include "app/ScreenShot.h"
#include "platform/fs.h"
#include "scene/ImageButton.h"
#include "scene/MalvoraInteractorStyle.h"
#include "support/QImageBaseline.h"
#include "support/TestOutput.h"

#include <QImage>
#include <QOpenGLWidget>

#include <cstdint>
#include <cstring>
#include <filesystem>


TEST_F(MainWindowShots, ScreenshotToolSavesThePanelInsideTheBandAsA24BitBitmap) {
    Open();
    ScreenShot* shot = panel->CaseWindow().GetScreenShot();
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
    // The scene inside the band, as drawn once the band is gone.
    ExpectPicture(bytes, Frame(), a, b);
    // The band as the user saw it before letting go.
    EXPECT_TRUE(testsupport::QImageMatchesBaseline(frame, "malvora-screenshot-band"));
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
