// The panel first: its headers name parameters "slots", which Qt defines away.
#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "treatment/CDlgButtonSelect.h"

#include "app/IPanelCaseParts.h"
#include "app/IPanelOverlayTools.h"
#include "scene/ToolButtonIds.h"

#include <QDialog>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTableWidget>
#include <QVBoxLayout>

#include <vtkDataSetCollection.h>
#include <vtkImageData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataCollection.h>

#include <algorithm>
#include <cstdio>

// Lists the attachment types of the case's library, each with a picture and a size, and passes the
// checked row on as the current type of the case's collections. InitList sets up the columns and
// must run before FillTypeList, which builds row i from the library's i-th image and mesh and then
// checks the first row. From there OnItemChanged keeps the choice to one row and SetCurrentType
// hands it on. Filling marks changes made by the code itself, and SelectedType is -1 while nothing
// is checked.
CDlgButtonSelect::CDlgButtonSelect() : Dialog(kTitle, nullptr) {}
CDlgButtonSelect::~CDlgButtonSelect() = default;

bool CDlgButtonSelect::CreateHidden(Window* parent) { return CreateModeless(parent) != FALSE; }

void CDlgButtonSelect::Show(bool show) {
    if (GetSafeHwnd()) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CDlgButtonSelect::OnInitDialog() {
    Dialog::OnInitDialog();
    SetWindowText(kTitle);
    QDialog* d = GetDialogWidget();
    TypeList = new QTableWidget(d);
    TypeList->setObjectName(QString::number(kTypeList));
    TypeList->setSelectionMode(QAbstractItemView::SingleSelection);
    TypeList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TypeList->verticalHeader()->hide();
    TypeList->setShowGrid(true);
    // Check states set by code arrive here as well as clicks; SelectFirstItem counts on it to
    // report the first row.
    QObject::connect(TypeList, &QTableWidget::itemChanged, d, [this](QTableWidgetItem* item) { OnItemChanged(item); });
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(TypeList);
    d->resize(290, 360);
    return TRUE;
}

void CDlgButtonSelect::InitList() {
    SelectedType = -1;
    if (!TypeList) return;
    TypeList->setColumnCount(2);
    TypeList->setHorizontalHeaderLabels({QStringLiteral("Type"), QStringLiteral("Size(mm)")});
    TypeList->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    TypeList->setColumnWidth(0, 135);
    TypeList->setColumnWidth(1, 120);
}

IPanelTypeLibrary* CDlgButtonSelect::Library() const {
    return DisplayPanel ? DisplayPanel->GetAttachmentTypeLibrary() : nullptr;
}

// Copies the first slice pixel by pixel. A missing or empty image, one with fewer than three
// components, or a zero target size gives a null picture, and the caller then sets no icon.
QImage CDlgButtonSelect::Thumbnail(vtkImageData* image, int width, int height) {
    int dims[3] = {0, 0, 0};
    if (image) image->GetDimensions(dims);
    const int components = image ? image->GetNumberOfScalarComponents() : 0;
    if (dims[0] <= 0 || dims[1] <= 0 || components < 3 || width <= 0 || height <= 0) return QImage();
    QImage picture(dims[0], dims[1], QImage::Format_ARGB32);
    for (int r = 0; r < dims[1]; ++r) {
        // The image's rows run bottom-up.
        const int row = dims[1] - 1 - r;
        for (int x = 0; x < dims[0]; ++x) {
            int rgb[3];
            for (int k = 0; k < 3; ++k)
                rgb[k] = static_cast<int>(image->GetScalarComponentAsDouble(x, row, 0, k));
            // Pure white is taken as background and made transparent; a pixel of 254, 255, 255
            // stays opaque. This is done before scaling, which would blend white into the edge
            // pixels.
            const bool white = rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255;
            picture.setPixel(x, r, qRgba(rgb[0], rgb[1], rgb[2], white ? 0 : 255));
        }
    }
    if (picture.width() == width && picture.height() == height) return picture;
    return picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Width and height are reduced separately, so images of 100 by 80 and 64 by 90 give 64 by 80, a
// size neither has. A missing image counts as 0 by 0 and brings the result to 0, which leaves the
// rows without pictures.
void CDlgButtonSelect::ThumbSize(vtkDataSetCollection* images, int count, int& width, int& height) {
    width = height = 0;
    if (!images) return;
    images->InitTraversal();
    for (int i = 0; i < count; ++i) {
        vtkImageData* image = vtkImageData::SafeDownCast(images->GetNextItem());
        int dims[3] = {0, 0, 0};
        if (image) image->GetDimensions(dims);
        width = i == 0 ? dims[0] : std::min(width, dims[0]);
        height = i == 0 ? dims[1] : std::min(height, dims[1]);
    }
}

std::string CDlgButtonSelect::SizeText(vtkPolyData* mesh) {
    double b[6] = {0, 0, 0, 0, 0, 0};
    // An empty mesh is not asked for its bounds, since VTK reports them inverted (1 to -1), which
    // would read as -2.0. It shows "0.0*0.0*0.0" instead; extents of 3, 2 and 1.5 show
    // "3.0*2.0*1.5".
    if (mesh && mesh->GetNumberOfPoints() > 0) mesh->GetBounds(b);
    char text[96];
    std::snprintf(text, sizeof text, "%0.1f*%0.1f*%0.1f", b[1] - b[0], b[3] - b[2], b[5] - b[4]);
    return text;
}

void CDlgButtonSelect::FillTypeList() {
    if (!TypeList) return;
    // Keeps the unchecked boxes made below from reaching OnItemChanged and clearing or changing
    // the current type.
    Filling = true;
    TypeList->setRowCount(0);
    IPanelTypeLibrary* library = Library();
    vtkDataSetCollection* images = library ? library->GetImages() : nullptr;
    vtkPolyDataCollection* meshes = library ? library->GetMeshes() : nullptr;
    const int count = library ? library->GetTypeCount() : 0;
    // The pictures are made afresh for this case's library, at the smallest
    // width and height among its images.
    ThumbSize(images, count, ThumbWidth, ThumbHeight);
    TypeList->setIconSize(QSize(ThumbWidth, ThumbHeight));
    // ThumbSize has already walked this collection and moved its built-in cursor, so the traversal
    // must be restarted or the rows would get no images.
    if (images) images->InitTraversal();
    if (meshes) meshes->InitTraversal();
    TypeList->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        // Taken once per row even if unusable, as the collections are read in step with i;
        // skipping a call would shift later pictures or sizes to the wrong type.
        vtkImageData* image = images ? vtkImageData::SafeDownCast(images->GetNextItem()) : nullptr;
        vtkPolyData* mesh = meshes ? meshes->GetNextItem() : nullptr;
        auto* type = new QTableWidgetItem(QString());
        type->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        type->setCheckState(Qt::Unchecked);
        const QImage picture = Thumbnail(image, ThumbWidth, ThumbHeight);
        if (!picture.isNull()) type->setIcon(QIcon(QPixmap::fromImage(picture)));
        TypeList->setItem(i, 0, type);
        auto* size = new QTableWidgetItem(QString::fromStdString(SizeText(mesh)));
        size->setTextAlignment(Qt::AlignCenter);
        size->setFlags(Qt::ItemIsEnabled);
        TypeList->setItem(i, 1, size);
        // Leaves 4 pixels around the picture, so 60 gives a row of 64, but does not go below the
        // header's minimum when pictures are small or absent.
        TypeList->setRowHeight(i, std::max(ThumbHeight + 4, TypeList->verticalHeader()->minimumSectionSize()));
    }
    Filling = false;
    SelectedType = -1;
    // Runs after Filling is cleared and SelectedType reset, so the first row is reported to the
    // collections even if it was the choice before the refill.
    SelectFirstItem();
}

void CDlgButtonSelect::SelectFirstItem() {
    if (!TypeList || TypeList->rowCount() == 0) return;
    TypeList->item(0, 0)->setCheckState(Qt::Checked);
    // Checking an already checked row changes nothing; the type still counts.
    if (SelectedType != 0) OnItemChanged(TypeList->item(0, 0));
}

void CDlgButtonSelect::OnItemChanged(QTableWidgetItem* item) {
    if (Filling || !item || item->column() != 0) return;
    const int row = item->row();
    if (item->checkState() == Qt::Checked) {
        // Recorded before the loop unchecks the other rows, so the old row no longer matches
        // SelectedType and cannot reset the type to -1.
        SelectedType = row;
        SetCurrentType(row);
        // A one-of choice: every other row goes unchecked.
        Filling = true;
        for (int r = 0; r < TypeList->rowCount(); ++r)
            if (r != row && TypeList->item(r, 0)) TypeList->item(r, 0)->setCheckState(Qt::Unchecked);
        Filling = false;
    } else if (row == SelectedType) {
        SelectedType = -1;
        SetCurrentType(-1);
    }
}

// Up to version 3.0 one collection takes the type. Above that it goes to the newer attachments and
// the brackets alike, which is why CDlgBracketSelect keeps its own SelectedGroup instead of
// reading the type back. A type of -1 stands for no choice.
void CDlgButtonSelect::SetCurrentType(int type) {
    if (!DisplayPanel) return;
    if (DisplayPanel->GetCase().GetDataVersion() <= 3.0f) {
        if (IToothButtonCollection* items = DisplayPanel->GetCase().GetAttachmentCollection())
            items->SetCurrentType(type);
        return;
    }
    if (IToothButtonCollection* items = DisplayPanel->GetCase().GetNewerAttachmentCollection())
        items->SetCurrentType(type);
    if (IToothButtonCollection* brackets = DisplayPanel->GetCase().GetBracketCollection())
        brackets->SetCurrentType(type);
}

void CDlgButtonSelect::OnClose() {
    // Closing by the window's own button has to end the tool and release its toolbar button too,
    // or the toolbar would still show it as active.
    if (DisplayPanel) {
        DisplayPanel->OnAttachmentTool();
        DisplayPanel->ReleaseToolbarButton(toolbutton::kAttachments);
    }
    Dialog::OnClose();
}
