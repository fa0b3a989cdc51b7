#include "collision/CollDisplayAssembly.h"

#include "scene/DrawInFront.h"
#include "scene/TextLabelFollower.h"

#include <vtkCamera.h>
#include <vtkMapper.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

vtkStandardNewMacro(CollDisplayAssembly);

CollDisplayAssembly::CollDisplayAssembly() = default;

CollDisplayAssembly::~CollDisplayAssembly() = default;

vtkSmartPointer<TextLabelFollower> CollDisplayAssembly::TakeLabel(const char* text) {
    if (Kept.empty()) {
        auto label = vtkSmartPointer<TextLabelFollower>::New();
        // Laid out beside its contact, a label may stand over a crown.
        DrawInFront(label);
        return label;
    }
    // The same text keeps its glyphs and their buffers.
    auto same = std::find_if(Kept.begin(), Kept.end(),
                             [text](const auto& label) { return std::strcmp(label->GetText(), text) == 0; });
    if (same == Kept.end()) same = Kept.end() - 1;
    vtkSmartPointer<TextLabelFollower> label = *same;
    Kept.erase(same);
    return label;
}

void CollDisplayAssembly::AddDepthLabel(const std::string& text, const Vector3d& point, vtkCamera* camera) {
    double d[3] = {0.0, 0.0, 0.0};
    if (camera) camera->GetDirectionOfProjection(d);
    // std::strtod follows the C numeric locale the program runs in.
    const double value = std::strtod(text.c_str(), nullptr);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%0.2f", std::fabs(value));
    vtkSmartPointer<TextLabelFollower> label = TakeLabel(shown);
    label->SetAnchorPoint(Vector3d(point.x - 5.0 * d[0], point.y - 5.0 * d[1], point.z - 5.0 * d[2]));
    label->SetScale(2.0, 2.0, 2.0);
    label->SetCamera(camera);
    if (value > 0.0)
        label->GetProperty()->SetColor(1.0, 0.0, 0.0);
    else
        label->GetProperty()->SetColor(0.0, 0.0, 1.0);
    label->SetText(shown);
    AddPart(label);
}

void CollDisplayAssembly::RemoveAllParts() {
    std::vector<vtkProp3D*> parts;
    vtkProp3DCollection* list = GetParts();
    vtkCollectionSimpleIterator it;
    list->InitTraversal(it);
    while (vtkProp3D* part = list->GetNextProp3D(it)) parts.push_back(part);
    for (vtkProp3D* part : parts) {
        if (auto* label = TextLabelFollower::SafeDownCast(part)) Kept.emplace_back(label);
        RemovePart(part);
    }
    Modified();
}

namespace {

double Dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A label's text box in the camera's view plane.
struct Box {
    double left, bottom, right, top;
    bool Overlaps(const Box& o, double gap) const {
        return left < o.right + gap && o.left < right + gap && bottom < o.top + gap && o.bottom < top + gap;
    }
};

}  // namespace

void CollDisplayAssembly::SpreadLabels(vtkCamera* camera) {
    if (!camera) return;
    // Right and up of the view: the follower draws its text along them.
    double forward[3], up[3], right[3];
    camera->GetDirectionOfProjection(forward);
    camera->GetViewUp(up);
    const double along = Dot(up, forward);
    for (int i = 0; i < 3; ++i) up[i] -= along * forward[i];
    const double upLength = std::sqrt(Dot(up, up));
    if (upLength <= 0.0) return;
    for (double& c : up) c /= upLength;
    right[0] = forward[1] * up[2] - forward[2] * up[1];
    right[1] = forward[2] * up[0] - forward[0] * up[2];
    right[2] = forward[0] * up[1] - forward[1] * up[0];

    constexpr double kGap = 0.4;     // between two labels, scene units
    constexpr double kBeside = 0.6;  // from the contact to the text's near edge
    std::vector<Box> placed;
    vtkProp3DCollection* list = GetParts();
    vtkCollectionSimpleIterator it;
    list->InitTraversal(it);
    while (vtkProp3D* part = list->GetNextProp3D(it)) {
        auto* label = TextLabelFollower::SafeDownCast(part);
        if (!label || !label->GetMapper()) continue;
        // The mapper brings its text up to date for its bounds.
        double text[6];
        label->GetMapper()->GetBounds(text);
        double scale[3];
        label->GetScale(scale);
        const double width = (text[1] - text[0]) * scale[0], height = (text[3] - text[2]) * scale[1];
        if (!(width > 0.0) || !(height > 0.0)) continue;
        const Vector3d point = label->GetAnchorPoint();
        const double p[3] = {point.x, point.y, point.z};
        // Places round the point, nearest first: above, below, right, left,
        // then the same a label's height or width further out; the first
        // that covers no earlier label is taken.
        const double pr = Dot(p, right), pu = Dot(p, up);
        Box box{};
        for (int ring = 0; ring < 8; ++ring) {
            const double outUp = kBeside + ring * (height + kGap), outSide = kBeside + ring * (width + kGap);
            const Box places[4] = {{pr - width / 2, pu + outUp, pr + width / 2, pu + outUp + height},
                                   {pr - width / 2, pu - outUp - height, pr + width / 2, pu - outUp},
                                   {pr + outSide, pu - height / 2, pr + outSide + width, pu + height / 2},
                                   {pr - outSide - width, pu - height / 2, pr - outSide, pu + height / 2}};
            bool found = false;
            for (const Box& place : places) {
                box = place;
                found = std::none_of(placed.begin(), placed.end(),
                                     [&](const Box& other) { return box.Overlaps(other, kGap); });
                if (found) break;
            }
            if (found) break;
        }
        placed.push_back(box);
        // The anchor is where the text's origin goes: shift the point in the
        // view plane only, keeping its depth towards the viewer.
        const double dx = box.left - text[0] * scale[0] - pr;
        const double dy = box.bottom - text[2] * scale[1] - pu;
        label->SetAnchorPoint(Vector3d(p[0] + dx * right[0] + dy * up[0], p[1] + dx * right[1] + dy * up[1],
                                       p[2] + dx * right[2] + dy * up[2]));
    }
    Modified();
}
