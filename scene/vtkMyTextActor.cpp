/*
 * Places one text in a viewport and leaves the drawing to a text mapper. RenderOpaqueGeometry does
 * the layout: it carries text property changes over to the mapper, turns Position and Position2
 * into pixels, picks the anchor and, in scaled mode, the font size. RenderOverlay computes nothing
 * and uses the anchor the opaque pass left, so that pass has to come first. BuildTime, LastSize
 * and LastOrigin record the last layout and decide when scaled text is laid out again.
 */
#include "scene/vtkMyTextActor.h"

#include "scene/OverlayTextMapper.h"

#include <vtkCoordinate.h>
#include <vtkObjectFactory.h>
#include <vtkTextMapper.h>
#include <vtkTextProperty.h>
#include <vtkViewport.h>
#include <vtkWindow.h>

#include <algorithm>
#include <cstdlib>

vtkStandardNewMacro(vtkMyTextActor);

vtkMyTextActor::vtkMyTextActor() {
    PositionCoordinate->SetCoordinateSystemToViewport();
    AdjustedPositionCoordinate->SetCoordinateSystemToNormalizedViewport();
    vtkNew<OverlayTextMapper> mapper;
    SetMapper(static_cast<vtkTextMapper*>(mapper));
    TextProperty = vtkSmartPointer<vtkTextProperty>::New();
    // Liberation Sans Bold: the metrics of Arial Bold, which the layout expects.
    TextProperty->SetFontFamily(VTK_FONT_FILE);
    TextProperty->SetFontFile(OverlayTextMapper::GetLatinFontFile().c_str());
    // Stamped after the property is set up, so that only later changes to it count as newer than
    // the layout.
    BuildTime.Modified();
}

vtkMyTextActor::~vtkMyTextActor() = default;

void vtkMyTextActor::SetMapper(vtkTextMapper* mapper) { vtkActor2D::SetMapper(mapper); }

void vtkMyTextActor::SetMapper(vtkMapper2D* mapper) {
    if (mapper && mapper->IsA("vtkTextMapper")) {
        vtkActor2D::SetMapper(mapper);
        return;
    }
    vtkErrorMacro(<< "Must use vtkTextMapper for this class");
}

void vtkMyTextActor::SetInput(const char* text) {
    auto* mapper = vtkTextMapper::SafeDownCast(Mapper);
    if (!mapper) {
        vtkErrorMacro(<< "Actor has not vtkTextMapper");
        return;
    }
    mapper->SetInput(text);
}

const char* vtkMyTextActor::GetInput() {
    auto* mapper = vtkTextMapper::SafeDownCast(Mapper);
    if (!mapper) {
        vtkErrorMacro(<< "Actor has not vtkTextMapper");
        return nullptr;
    }
    return mapper->GetInput();
}

void vtkMyTextActor::SetTextProperty(vtkTextProperty* property) {
    if (property == TextProperty) return;
    TextProperty = property;
    Modified();
}

vtkTextProperty* vtkMyTextActor::GetTextProperty() { return TextProperty; }

void vtkMyTextActor::ShallowCopy(vtkProp* prop) {
    // A prop of another class skips this block and gets only the base class copy.
    if (auto* other = vtkMyTextActor::SafeDownCast(prop)) {
        SetPosition2(other->GetPosition2());
        SetMinimumSize(other->GetMinimumSize());
        SetMaximumLineHeight(other->GetMaximumLineHeight());
        SetScaledText(other->GetScaledText());
        SetAlignmentPoint(other->GetAlignmentPoint());
        // The property object is shared, not duplicated: a later change to it reaches both actors.
        SetTextProperty(other->GetTextProperty());
    }
    vtkActor2D::ShallowCopy(prop);
}

void vtkMyTextActor::StoreAnchor(vtkViewport* viewport, double u, double v) {
    viewport->ViewportToNormalizedViewport(u, v);
    AdjustedPositionCoordinate->SetValue(u, v);
    BuildTime.Modified();
}

int vtkMyTextActor::RenderOpaqueGeometry(vtkViewport* viewport) {
    auto* mapper = vtkTextMapper::SafeDownCast(Mapper);
    if (!mapper) {
        vtkErrorMacro(<< "Need mapper to render text actor");
        return 0;
    }
    vtkTextProperty* mine = TextProperty;
    vtkTextProperty* theirs = mapper->GetTextProperty();
    if (!mine && !theirs) {
        vtkErrorMacro(<< "Need text property to render text actor");
        return 0;
    }
    // The actor's property wins only if it changed after the last layout and after the mapper's
    // own. A mapper property changed more recently keeps its settings.
    if (mine && mine->GetMTime() > BuildTime && theirs && theirs->GetMTime() < mine->GetMTime())
        theirs->ShallowCopy(mine);

    const int* c1 = PositionCoordinate->GetComputedViewportValue(viewport);
    // Copied at once, because the returned pointer refers to storage inside the coordinate object
    // that a later evaluation can overwrite.
    const int p1[2] = {c1[0], c1[1]};
    const int* c2 = Position2Coordinate->GetComputedViewportValue(viewport);
    int p2[2] = {c2[0], c2[1]};
    int s[2] = {p2[0] - p1[0], p2[1] - p1[1]};

    if (!ScaledText) {
        static constexpr int kU[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};  // 0 left, 1 middle, 2 right
        static constexpr int kV[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};  // 0 bottom, 1 middle, 2 top
        // Points count from the bottom left, row by row. With p1 = (10, 20) and p2 = (110, 60),
        // point 5 has kU 2 and kV 1, which gives (110, 40).
        const int u = kU[AlignmentPoint] == 0 ? p1[0] : kU[AlignmentPoint] == 1 ? p1[0] + s[0] / 2 : p2[0];
        const int v = kV[AlignmentPoint] == 0 ? p1[1] : kV[AlignmentPoint] == 1 ? p1[1] + s[1] / 2 : p2[1];
        StoreAnchor(viewport, u, v);
        return vtkActor2D::RenderOpaqueGeometry(viewport);
    }

    bool positionsChanged = false;
    vtkWindow* window = viewport->GetVTKWindow();
    // The box is compared with the last layout only if the viewport or window changed since;
    // changes to the actor itself are caught by GetMTime below.
    if (viewport->GetMTime() > BuildTime || (window && window->GetMTime() > BuildTime)) {
        positionsChanged = LastSize[0] != s[0] || LastSize[1] != s[1] || LastOrigin[0] != p1[0] ||
                           LastOrigin[1] != p1[1];
    }
    vtkTextProperty* mapperProperty = mapper->GetTextProperty();
    // The mapper's own settings (its text); VTK's text mapper also counts its
    // drawing caches, which change at every drawing.
    const bool mapperChanged = mapper->vtkAbstractMapper::GetMTime() > BuildTime ||
                               (mapperProperty && mapperProperty->GetMTime() > BuildTime);
    if (positionsChanged || GetMTime() > BuildTime || mapperChanged) {
        vtkDebugMacro(<< "Rebuilding text");
        LastOrigin[0] = p1[0];
        LastOrigin[1] = p1[1];
        // A size change of one pixel moves the text but keeps the font size. LastSize then stays
        // too, so small steps add up: from 100, a width of 101 is ignored and 102 brings a new
        // fit.
        if (mapperChanged || std::abs(LastSize[0] - s[0]) > 1 || std::abs(LastSize[1] - s[1]) > 1) {
            // Stored before the minimum is applied, since the next render compares it with the
            // unclamped box.
            LastSize[0] = s[0];
            LastSize[1] = s[1];
            s[0] = std::max(s[0], MinimumSize[0]);
            s[1] = std::max(s[1], MinimumSize[1]);
            // A fraction of the box height: 0.5 with a box 60 high limits the fit to 30 pixels.
            const int lineLimit = static_cast<int>(MaximumLineHeight * s[1]);
            mapper->SetConstrainedFontSize(viewport, s[0], std::min(s[1], lineLimit));
        }
        double u = p1[0], v = p1[1];
        if (mapperProperty) {
            // The anchor moves to the side the text is justified to: for a box 100 wide starting
            // at x = 10, centred text gets u = 60 and right-justified text 110.
            switch (mapperProperty->GetJustification()) {
            case VTK_TEXT_CENTERED: u = p1[0] + s[0] / 2; break;
            case VTK_TEXT_RIGHT: u = p1[0] + s[0]; break;
            default: break;
            }
            switch (mapperProperty->GetVerticalJustification()) {
            case VTK_TEXT_CENTERED: v = p1[1] + s[1] / 2; break;
            case VTK_TEXT_TOP: v = p1[1] + s[1]; break;
            default: break;
            }
        }
        // This also stamps BuildTime, and has to come after the font size is set: otherwise that
        // change to the mapper's property would look new at the next render and force another
        // layout.
        StoreAnchor(viewport, u, v);
    }
    return vtkActor2D::RenderOpaqueGeometry(viewport);
}

int vtkMyTextActor::RenderOverlay(vtkViewport* viewport) { return vtkActor2D::RenderOverlay(viewport); }

void vtkMyTextActor::ReleaseGraphicsResources(vtkWindow* window) { vtkActor2D::ReleaseGraphicsResources(window); }

void vtkMyTextActor::PrintSelf(ostream& os, vtkIndent indent) {
    Superclass::PrintSelf(os, indent);
    if (TextProperty) {
        os << indent << "Text Property:\n";
        TextProperty->PrintSelf(os, indent.GetNextIndent());
    } else {
        os << indent << "Text Property: (none)\n";
    }
    os << indent << "MaximumLineHeight: " << MaximumLineHeight << "\n";
    os << indent << "MinimumSize: " << MinimumSize[0] << " " << MinimumSize[1] << "\n";
    os << indent << "ScaledText: " << ScaledText << "\n";
    os << indent << "AlignmentPoint: " << AlignmentPoint << "\n";
}
