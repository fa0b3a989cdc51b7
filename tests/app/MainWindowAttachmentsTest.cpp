// Attachments in the program window, by mouse as a user places them: the
// tool's chooser, a type chosen by its box, one attachment placed on tooth 8
// and moved by a handle, carried by the tooth's move, written at close, back
// at the next open, and deleted from its menu.
#include "support/CaseTestAccess.h"
#include "MainWindowShots.h"

#include "app/CDisplayPanel.h"
#include "app/CMainFrame.h"
#include "app/CMenuList.h"
#include "core/CommonMethod.h"
#include "core/TypeLibraryLayout.h"
#include "model/DistanceMeasureTool.h"
#include "model/ToothActor.h"
#include "platform/fs.h"
#include "scene/OverlayGeometry.h"
#include "scene/OverlayRenderer.h"
#include "scene/ToolButtonIds.h"
#include "scene/ToolbarOverlay.h"
#include "treatment/CDlgButtonSelect.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonCollection.h"
#include "treatment/ToothButtonHandles.h"
#include "treatment/TreatmentParts.h"
#include "support/WindowExposed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QHeaderView>
#include <QTableWidget>

#include <vtkCubeSource.h>
#include <vtkLinearTransform.h>
#include <vtkMapper.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkProp3DCollection.h>

#include <string>

namespace {

class MainWindowAttachments : public MainWindowShots {
protected:
    void Start() {
        RegisterTreatmentParts(parts);
        StartProgram();
    }
    // The display point where a prop's bounds centre is drawn.
    void DisplayOf(vtkProp3D* prop, double d[3]) {
        const double* c = prop->GetCenter();
        panel->CaseWindow().GetSceneRenderer()->WorldToDisplay(c[0], c[1], c[2], d);
    }
    ToothButtonCollection* Items() {
        return dynamic_cast<ToothButtonCollection*>(panel->GetCase().GetNewerAttachmentCollection());
    }
    CDlgButtonSelect* Chooser() {
        return dynamic_cast<CDlgButtonSelect*>(PanelTestAccess::GetAttachmentSelectDialog(*panel));
    }
    // An untagged library of n types, each a unit cube with a 12 x 8 green picture.
    static std::string GreenLibrary(int n) {
        vtkNew<vtkCubeSource> cube;
        cube->Update();
        typelibrary::TypeBlobs type;
        type.mesh.assign(static_cast<std::size_t>(CommonMeshBlobSize(cube->GetOutput())), '\0');
        int offset = 0;
        CommonMeshToBlob(nullptr, type.mesh.data(), offset, cube->GetOutput());
        const std::int32_t head[5] = {3, 12 * 8, 12, 8, 1};
        const float spacing[3] = {1, 1, 1};
        type.image.append(reinterpret_cast<const char*>(head), sizeof head);
        type.image.append(reinterpret_cast<const char*>(spacing), sizeof spacing);
        for (int i = 0; i < 12 * 8; ++i) type.image += std::string{char(20), char(200), char(40)};
        std::string bytes;
        typelibrary::WriteLayout(std::vector<typelibrary::TypeBlobs>(static_cast<std::size_t>(n), type), false, bytes);
        return bytes;
    }
    // The attachment's base point as drawn: its frame's origin in the world.
    static Vector3d DrawnBase(ToothButtonActor* a) {
        double p[3] = {0, 0, 0};
        a->GetUserTransform()->TransformPoint(p, p);
        return Vector3d(p[0], p[1], p[2]);
    }
};

TEST_F(MainWindowAttachments, PlaceMoveCarrySaveReopenAndDeleteOneAttachmentByMouse) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_GT(panel->GetCase().GetDataVersion(), 3.0f);
    ToothButtonCollection* items = Items();
    ASSERT_NE(items, nullptr);

    // The tool's button shows the chooser with its first type checked.
    ClickToolbar(toolbutton::kAttachments);
    ASSERT_TRUE(items->IsEditMode());
    CDlgButtonSelect* chooser = Chooser();
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(chooser->IsWindowVisible());
    EXPECT_EQ(chooser->GetDialogWidget()->windowTitle().toStdString(), "Attachment List");
    QTableWidget* list = chooser->GetTypeList();
    ASSERT_GE(list->rowCount(), 3);
    EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(items->GetCurrentType(), 0);

    // The third row's box.
    testsupport::WaitUntilExposed(chooser->GetDialogWidget());
    const QRect row = list->visualItemRect(list->item(2, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 12, row.center().y()));
    QApplication::processEvents();
    EXPECT_EQ(list->item(2, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(items->GetCurrentType(), 2);
    EXPECT_EQ(panel->GetCase().GetBracketCollection()->GetCurrentType(), 2);

    // A double click on tooth 8 places the attachment with its six handles.
    DentalArchAssembly* arch = panel->GetCase().Arch();
    ToothActor* eight = arch->GetTooth(8);
    int x, y;
    DisplayPointOf(eight, x, y);
    DoubleClickAt(x, y);
    ToothButtonActor* a = items->GetAttachment(8, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetType(), 2);
    EXPECT_EQ(items->GetSelected(), a);
    ASSERT_TRUE(items->AreHandlesVisible());
    vtkProp3DCollection* handles = items->GetHandleAssembly()->GetParts();
    ASSERT_EQ(handles->GetNumberOfItems(), 6);
    for (int i = 0; i < 6; ++i) {
        auto* h = vtkActor::SafeDownCast(handles->GetItemAsObject(i));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->GetProperty()->GetColor()[1], 1.0);
        EXPECT_GT(h->GetMapper()->GetInput()->GetNumberOfPoints(), 0) << "handle " << i << " has its mesh";
    }

    // A click on handle 3 slides it 0.05 along its first walk.
    ToothButtonHandleActor* right = nullptr;
    handles->InitTraversal();
    while (vtkProp3D* p = handles->GetNextProp3D())
        if (auto* h = ToothButtonHandleActor::SafeDownCast(p); h && h->GetHandleIndex() == 3) right = h;
    ASSERT_NE(right, nullptr);
    const Vector3d pick = a->GetPickPoint(), along = a->GetWalkAxisA();
    double d[3];
    DisplayOf(right, d);
    QTest::mouseClick(Widget(), Qt::LeftButton, Qt::NoModifier, At(d[0], d[1]));
    QApplication::processEvents();
    const Vector3d step = a->GetPickPoint() - pick;
    EXPECT_NEAR(step.Length(), 0.05, 1e-3);
    EXPECT_GT(step.Dot(along), 0.045);
    panel->Render();
    ExpectShot("malvora-attachments");

    // Another tool ends the attachment tool; then, tooth 8 selected and
    // moved one step, the attachment goes with it.
    ClickToolbar(toolbutton::kDistanceTool);
    ASSERT_TRUE(panel->GetDistanceTool().IsActive());
    EXPECT_FALSE(items->IsEditMode());
    EXPECT_FALSE(chooser->IsWindowVisible());
    EXPECT_FALSE(items->AreHandlesVisible());
    ClickToolbar(toolbutton::kDistanceTool);
    ASSERT_FALSE(panel->GetDistanceTool().IsActive());
    DoubleClickAt(x, y);
    ASSERT_EQ(panel->CaseWindow().GetSelectedTooth(), eight);
    const Vector3d before = DrawnBase(a);
    const double* c0 = eight->GetCenter();
    const Vector3d centre(c0[0], c0[1], c0[2]);
    panel->TranslatePlusX(0);
    const double* c1 = eight->GetCenter();
    const Vector3d toothStep = Vector3d(c1[0], c1[1], c1[2]) - centre;
    EXPECT_NEAR(toothStep.Length(), panel->CaseWindow().GetTranslationStep(), 1e-4);
    EXPECT_TRUE((DrawnBase(a) - before - toothStep).Length() < 1e-4);
    const Vector3d onCrown = a->GetPickPoint();

    // Closing writes the one attachment; the next open puts it back there.
    const std::string casePath = user / "program-case/toothdata.dat";
    {
        testsupport::AnswerYesToUnkeptMoves letGo;
        ASSERT_TRUE(panel->CaseWindow().CloseCase());
    }
    std::string bytes;
    ASSERT_TRUE(files::ReadFile(user / "program-case/Working Folder/toothbutton.tb", bytes));
    EXPECT_EQ(bytes.size(), 1881u);
    // The case now brings a library of its own: three green types.
    ASSERT_TRUE(files::ReplaceFile(user / "program-case/Working Folder/buttonSRC.tb", GreenLibrary(3)));
    panel->OpenCase(casePath);
    QApplication::processEvents();
    ASSERT_EQ(list->rowCount(), 3) << "the chooser lists the case's own types";
    const QImage icon = list->item(1, 0)->icon().pixmap(list->iconSize()).toImage();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(QColor(icon.pixel(icon.width() / 2, icon.height() / 2)), QColor(20, 200, 40));
    items = Items();
    ASSERT_NE(items, nullptr);
    a = items->GetAttachment(8, 0);
    ASSERT_NE(a, nullptr);
    // It stands on the same point of tooth 8's crown, wherever the tooth is now.
    arch = panel->GetCase().Arch();
    eight = arch->GetTooth(8);
    EXPECT_EQ(a->GetPickPoint(), onCrown);
    double base[3] = {a->GetPosition().x, a->GetPosition().y, a->GetPosition().z};
    eight->GetWorldTransformRef(false)->TransformPoint(base, base);
    EXPECT_LT((DrawnBase(a) - Vector3d(base[0], base[1], base[2])).Length(), 1e-6);

    // Selected in the tool, a right press on it offers only "Delete".
    ClickToolbar(toolbutton::kAttachments);
    ASSERT_TRUE(items->IsEditMode());
    DisplayOf(a, d);
    DoubleClickAt(int(d[0] + 0.5), int(d[1] + 0.5));
    ASSERT_EQ(items->GetSelected(), a);
    {
        platform::Responder choose({platform::Answer::Command(CMenuList::kDeleteItem)});
        QTest::mouseClick(Widget(), Qt::RightButton, Qt::NoModifier, At(d[0], d[1]));
        QApplication::processEvents();
        ASSERT_EQ(choose.Prompts().size(), 1u);
        ASSERT_EQ(choose.Prompts()[0].items.size(), 1u);
        EXPECT_EQ(choose.Prompts()[0].items[0].text, "Delete");
    }
    EXPECT_EQ(items->GetAttachment(8, 0), nullptr);
    EXPECT_EQ(items->GetSelected(), nullptr);
}

}  // namespace
