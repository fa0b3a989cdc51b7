// The buttons along the edges of the working panel's view: the program's
// menu, the case's doctor document, a web link and a logo, and the case
// number as text beside a case-ID label mesh.
#pragma once

#include "scene/ImageButton.h"

#include <vtkSmartPointer.h>

#include <string>

class ToothRenderer;
class vtkActor;
class vtkMyTextActor;
class vtkRenderer;

class SystemMenuOverlay {
public:
    // The doctor's notes button (id 52): shown only while a case is open.
    static constexpr int kNotesButton = 1;
    // The web link (id 53): its normal picture shown, at the bottom right.
    static constexpr int kLinkButton = 2;
    void ShowLink(bool show);

    SystemMenuOverlay();
    virtual ~SystemMenuOverlay();
    SystemMenuOverlay(const SystemMenuOverlay&) = delete;
    SystemMenuOverlay& operator=(const SystemMenuOverlay&) = delete;

    void SetRenderer(ToothRenderer* renderer) { Renderer = renderer; }
    void Init();
    void AddToRenderer(vtkRenderer* renderer);
    // (x, y): the anchor near the top left corner; the view is centred on
    // the origin, so -x lies near the right edge and -y near the bottom.
    void SetPosition(vtkRenderer* unused, float x, float y, float z);
    void SetVisible(bool visible);
    void SetButtonVisible(bool visible, int index);
    void GetRect(int rect[4]);
    int GetButtonCount() const { return 4; }
    ImageButton* GetButtons() { return Buttons; }
    // The whole text is shown, however long.
    void SetCaseText(const std::string& text);
    void ClearCaseText();
    void ShowCaseLabel();
    void OnHover(ImageButton*) {}

    vtkMyTextActor* GetCaseText() const;
    vtkActor* GetCaseLabel() const;

private:
    ImageButton Buttons[4];
    vtkSmartPointer<vtkMyTextActor> CaseText;
    ToothRenderer* Renderer = nullptr;
    vtkRenderer* Target = nullptr;
    vtkSmartPointer<vtkActor> CaseLabel;
};
