// The attachment chooser: a tool window listing every type of the case's
// attachment library with its picture and the size of its shape. Check
// boxes make the list a one-of choice; the checked row is the type the next
// placement on a tooth takes. Closing the window ends the attachment tool.
#pragma once

#include "app/IPanelToolWindows.h"
#include "platform/ui.h"

#include <string>

class IPanelTypeLibrary;
class QImage;
class QTableWidget;
class QTableWidgetItem;
class vtkDataSetCollection;
class vtkImageData;
class vtkPolyData;

class CDlgButtonSelect : public Dialog, public IAttachmentChooser {
public:
    enum { IDD = 280 };
    enum ControlId { kTypeList = 1235 };
    static constexpr const char* kTitle = "Attachment List";

    CDlgButtonSelect();
    ~CDlgButtonSelect() override;

    // ---- the panel's view
    bool CreateHidden(Window* parent) override;
    void SetCaseWindow(ICaseWindow* panel) override { DisplayPanel = panel; }
    void Show(bool show) override;
    Window* GetWindow() override { return this; }
    void InitList() override;
    // Lists the library's types afresh, pictures included, and checks row 0.
    void FillTypeList() override;
    void SelectFirstItem() override;

    BOOL OnInitDialog() override;
    QTableWidget* GetTypeList() const { return TypeList; }
    int GetSelectedType() const { return SelectedType; }
    int GetThumbWidth() const { return ThumbWidth; }
    int GetThumbHeight() const { return ThumbHeight; }

    // A type picture as shown in the list: rows top-down, white transparent,
    // width x height pixels.
    static QImage Thumbnail(vtkImageData* image, int width, int height);
    // The smallest width and the smallest height among the first count images.
    static void ThumbSize(vtkDataSetCollection* images, int count, int& width, int& height);
    // The shape's extents in X, Y and Z as "%0.1f*%0.1f*%0.1f".
    static std::string SizeText(vtkPolyData* mesh);

protected:
    void OnClose() override;

private:
    void OnItemChanged(QTableWidgetItem* item);
    // The collections of the open case's version take the type.
    void SetCurrentType(int type);
    IPanelTypeLibrary* Library() const;

    QTableWidget* TypeList = nullptr;  // the dialog's child
    ICaseWindow* DisplayPanel = nullptr;
    int ThumbWidth = 0, ThumbHeight = 0;
    int SelectedType = -1;
    bool Filling = false;
};
