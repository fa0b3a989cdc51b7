// What the overlay renderer and its tools call on objects built outside the
// scene framework: the in-scene tools of treatment planning, the arch-form
// and jaw-bone tools of the dental model, the tooth a read-out shows and the
// working panel's step setters. Each interface holds exactly the calls made
// here; the classes that build those tools implement them and hand them to
// the overlay through an OverlayToolFactory installed before Init.
#pragma once

#include "core/VectorTypes.h"

#include <memory>
#include <string>

class CVtkDisplayPanel;
class ImageButton;
class OverlayRenderer;
class vtkRenderer;

// Rectangles are left, top, right, bottom in the overlay's world plane.

class IBookmarkBarTool {
public:
    virtual ~IBookmarkBarTool() = default;
    virtual void SetOverlayRenderer(OverlayRenderer* renderer) = 0;
    virtual void LoadImages() = 0;
    virtual void AddToRenderer(vtkRenderer* renderer) = 0;
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void GetBounds(int rect[4]) = 0;
    virtual int GetButtonCount() = 0;
    virtual ImageButton* GetButtons() = 0;
    virtual void UpdateHover(ImageButton* hovered) = 0;
};

class ITimelineTool {
public:
    virtual ~ITimelineTool() = default;
    virtual void SetOverlayRenderer(OverlayRenderer* renderer) = 0;
    virtual void LoadImages(const char* programFolder) = 0;
    virtual void AddToRenderer(vtkRenderer* renderer) = 0;
    virtual void SetDisplayPanel(CVtkDisplayPanel* panel) = 0;
    // The rows stand at height y in the middle; x moves only the lowest row
    // of buttons sideways.
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void GetBounds(int rect[4]) = 0;
    virtual int GetButtonCount() = 0;
    virtual ImageButton* GetButtons() = 0;
    virtual bool IsVisible() = 0;
    // True when the press was taken (a node click or the start of a drag).
    // The tool reaches the case's arch and bookmarks itself.
    virtual bool OnButtonDown(int x, int y, ImageButton* hit, CVtkDisplayPanel* panel) = 0;
    virtual void OnButtonUp(int x, int y) = 0;
    virtual void OnMouseMove(int x, int y, ImageButton* hovered) = 0;
};

class IMultiToothMoveTool {
public:
    virtual ~IMultiToothMoveTool() = default;
    virtual void SetDisplayPanel(CVtkDisplayPanel* panel) = 0;
    virtual void SetRenderer(OverlayRenderer* renderer) = 0;
    virtual void CreateButtons() = 0;
    virtual void AddToRenderer(vtkRenderer* renderer) = 0;
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void GetBounds(int rect[4]) = 0;
    virtual int GetButtonCount() = 0;
    virtual ImageButton* GetButtons() = 0;
    virtual bool IsVisible() = 0;
    // Acts only on its own ids; null or another id does nothing.
    virtual void OnButton(ImageButton* button) = 0;
};

class IArchFormTool {
public:
    virtual ~IArchFormTool() = default;
    virtual void SetOverlay(OverlayRenderer* overlay) = 0;
    virtual void CreateButtons() = 0;
    virtual void Show(bool show) = 0;
    virtual bool IsShown() = 0;
    virtual void LayoutButtons(float x, float y, float z) = 0;
    // Group 0: move buttons, 1: arch buttons, 2: shape buttons.
    virtual void GetGroupRect(int group, int rect[4]) = 0;
    virtual int GetGroupCount(int group) = 0;
    virtual ImageButton* GetGroupButtons(int group) = 0;
    // Hover: the button under the pointer, or null.
    virtual void OnButton(ImageButton* button) = 0;
    virtual void HidePointButtons() = 0;
};

class IJawBoneTool {
public:
    virtual ~IJawBoneTool() = default;
    virtual void SetRenderer(vtkRenderer* renderer) = 0;
    virtual void CreateButtons() = 0;
    virtual void ReleaseButtons(int unused) = 0;
    virtual void Layout(float x, float y, float z) = 0;
    virtual void GetBounds(int rect[4]) = 0;
    virtual int GetButtonCount() = 0;
    virtual ImageButton* GetButtons() = 0;
};

class IReferenceStateTool {
public:
    virtual ~IReferenceStateTool() = default;
    virtual void SetRenderer(OverlayRenderer* renderer) = 0;
    virtual void CreateButtons() = 0;
    virtual void SetButtonVisible(bool visible) = 0;
    virtual void SetPosition(float x, float y, float z) = 0;
    virtual void GetBounds(int rect[4]) = 0;
    virtual int GetButtonCount() = 0;
    virtual ImageButton* GetButtons() = 0;
};

// The attachment and bracket type libraries: the overlay only holds them; the
// working panel fills them when a case is opened.
class ITypeLibrary {
public:
    virtual ~ITypeLibrary() = default;
};

// Makes the tools above, each call once from OverlayRenderer::Init, which
// keeps what it gets. The base makes the scene's own plain tools; a null tool
// is one the overlay does without.
class OverlayToolFactory {
public:
    virtual ~OverlayToolFactory() = default;
    virtual std::unique_ptr<IBookmarkBarTool> CreateBookmarkBar();
    virtual std::unique_ptr<ITimelineTool> CreateTimeline();
    // kind 0: attachments, 1: second attachments, 2: brackets.
    virtual std::unique_ptr<ITypeLibrary> CreateTypeLibrary(int kind);
    virtual std::unique_ptr<IMultiToothMoveTool> CreateMultiToothMove();
    virtual std::unique_ptr<IArchFormTool> CreateArchFormTool();
    virtual std::unique_ptr<IJawBoneTool> CreateJawBoneTool();
    virtual std::unique_ptr<IReferenceStateTool> CreateReferenceStateTool();
};

// The working panel's two step setters, fed from the sliders.
class IStepReceiver {
public:
    virtual ~IStepReceiver() = default;
    virtual void SetTranslationStep(double mm) = 0;
    virtual void SetRotationStep(double degrees) = 0;
};

// The tooth the move read-out shows.
class IMoveReadoutTooth {
public:
    virtual ~IMoveReadoutTooth() = default;
    // The tooth number as decimal text.
    virtual std::string GetToothName() = 0;
    virtual Vector3f GetMotionTranslation() = 0;
    // Accumulated rotation angles about x, y and z in degrees.
    virtual Vector3f GetMotionRotation() = 0;
    // The rotation centre moved with the tooth, and in the tooth's own frame.
    virtual Vector3f GetRotateCenterWorld() = 0;
    virtual Vector3f GetRotateCenter() = 0;
    // Of the tooth's annotation; 0 without one.
    virtual double GetTip() = 0;
    virtual double GetTorque() = 0;
    virtual float GetDistanceValue() = 0;
};

// What the arch selector reaches of the selected tooth, the occlusal plane
// and the arch model.
class IAnnotatedTooth {
public:
    virtual ~IAnnotatedTooth() = default;
    virtual void SetAnnotationVisible(bool visible) = 0;
};

class ISelectorPlane {
public:
    virtual ~ISelectorPlane() = default;
    virtual void SetVisible(bool visible, int jaw) = 0;
};

class ISelectorArch {
public:
    virtual ~ISelectorArch() = default;
    virtual bool JawHasTeeth(int jaw) = 0;
};
