/*
 * Shows an arch form as a curve through seven points, with ball markers and letter labels, and
 * reads, checks, edits and saves it. Points is the source for markers, labels and saved bytes,
 * while Curve holds its own copy as control points, so a change to Points must be followed by
 * refilling the curve. Points are numbered along the arch, and point i pairs with point 6 - i
 * across it. Loading and widening test the new shape with IsSoundArch before the chart takes it,
 * so a refused file or move leaves the chart as it was.
 */
#include "model/ArchFormChart.h"

#include "core/CheckedValue.h"
#include "core/NumberText.h"
#include "core/NurbsCurve.h"
#include "model/OcclusalPlane.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "scene/TextLabelFollower.h"

#include <vtkAssembly.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkObjectFactory.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProp3DCollection.h>
#include <vtkProperty.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>

#include <cmath>
#include <cstring>
#include <vector>

vtkStandardNewMacro(ArchFormChart);

namespace {

constexpr std::size_t kLineBuffer = 499;  // characters read at a time
const char* const kPairLetters[3] = {"c", "b", "a"};

// A chart may be scaled by the library's scale command, never this far.
constexpr double kMinChartScale = 0.01, kMaxChartScale = 100.0;

// Copying the bytes allows a read at any offset, aligned or not. The value is taken in the
// machine's own byte order.
float GetFloat(const char* at) {
    float v;
    std::memcpy(&v, at, 4);
    return v;
}

void PutFloat(char* at, float v) { std::memcpy(at, &v, 4); }

Vector3d Through(vtkLinearTransform* t, const Vector3d& p) {
    double in[3] = {p.x, p.y, p.z}, out[3];
    t->TransformPoint(in, out);
    return Vector3d(out[0], out[1], out[2]);
}

}  // namespace

ArchFormChart::ArchFormChart()
    : Mapper(vtkSmartPointer<vtkPolyDataMapper>::New()),
      MarkerSphere(vtkSmartPointer<vtkPolyData>::New()),
      Curve(std::make_unique<NurbsCurve>()),
      PointAssembly(vtkSmartPointer<vtkAssembly>::New()),
      LabelAssembly(vtkSmartPointer<vtkAssembly>::New()) {
    SetMapper(Mapper);
    GetProperty()->SetColor(1, 0, 0);
    Curve->SetInterpolating(true);
    vtkNew<vtkSphereSource> sphere;
    sphere->SetRadius(0.7);
    sphere->SetThetaResolution(100);
    sphere->SetCenter(0, 0, 0);
    sphere->Update();
    // One sphere is made here and shared by all markers; each marker only has its own mapper,
    // colour and position.
    MarkerSphere->DeepCopy(sphere->GetOutput());
    for (Vector3d& p : Points) p.Set(0, 0, 0);
}

ArchFormChart::~ArchFormChart() {
    // The assemblies are reference counted and can outlive the chart if someone still holds them,
    // so its markers and labels are taken out of them first.
    SetMapper(nullptr);
    ClearPoints();
}

vtkAssembly* ArchFormChart::GetPointAssembly() const { return PointAssembly; }
vtkAssembly* ArchFormChart::GetLabelAssembly() const { return LabelAssembly; }
vtkPolyData* ArchFormChart::GetCurvePolyLine() const { return CurvePolyLine; }
TextLabelFollower* ArchFormChart::GetLabel(int slot) const { return Labels[slot]; }

void ArchFormChart::SetVisible(bool show) {
    SetVisibility(show);
    PointAssembly->SetVisibility(show);
    LabelAssembly->SetVisibility(show);
}

void ArchFormChart::BuildCurveDisplay() {
    // The order matters: the curve is solved from its control points, then sampled, and only then
    // is the polyline fetched for the mapper.
    Curve->Interpolate();
    Curve->SetSampleCount(100);
    Curve->BuildSampleTable();
    CurvePolyLine = Curve->GetSamplePolyLine();
    // The input is dropped first so that the mapper is connected anew even if the curve hands back
    // the same polyline object.
    Mapper->SetInputData(nullptr);
    Mapper->SetInputData(CurvePolyLine);
    SetMapper(Mapper);
}

// Markers and labels already made are moved rather than made anew: the
// charts follow the occlusal plane at every move of a tooth.
void ArchFormChart::PlaceMarker(int i) {
    if (!Markers[i]) {
        vtkNew<vtkPolyDataMapper> mapper;
        mapper->SetInputData(MarkerSphere);
        Markers[i] = vtkSmartPointer<vtkOpenGLActor>::New();
        Markers[i]->SetMapper(mapper);
        Markers[i]->GetProperty()->SetColor(0, 0, 1);
    }
    Markers[i]->SetPosition(Points[i].x, Points[i].y, Points[i].z);
    // The check keeps a marker that is moved again from being added to the assembly twice.
    if (!PointAssembly->GetParts()->IsItemPresent(Markers[i])) PointAssembly->AddPart(Markers[i]);
}

// Takes the parts out of the assemblies but keeps the objects, so PlaceMarker and SetLabel can add
// the same ones again.
void ArchFormChart::ClearPoints() {
    for (vtkOpenGLActor* marker : Markers)
        if (marker) PointAssembly->RemovePart(marker);
    for (TextLabelFollower* label : Labels)
        if (label) LabelAssembly->RemovePart(label);
}

void ArchFormChart::SetLabel(int slot, const Vector3d& anchor) {
    if (!Labels[slot]) {
        auto label = vtkSmartPointer<TextLabelFollower>::New();
        // Slots 0 to 5 map to pairs 0, 1, 2, 2, 1, 0, so the letters read c, b, a, a, b, c along
        // the arch and both ends of a pair share one.
        const int pair = slot < 3 ? slot : 5 - slot;
        label->SetText(kPairLetters[pair]);
        label->SetScale(2.5, 2.5, 2.5);
        label->GetProperty()->SetColor(1, 1, 1);
        Labels[slot] = label;
    }
    Labels[slot]->SetAnchorPoint(anchor);
    Labels[slot]->SetCamera(Camera);
    if (!LabelAssembly->GetParts()->IsItemPresent(Labels[slot])) LabelAssembly->AddPart(Labels[slot]);
}

void ArchFormChart::RebuildLabels() {
    Vector3d u(1, 0, 0);
    // The lower axis is negated before use. Without a plane the x axis serves for both jaws.
    if (Plane) u = Jaw == 0 ? Plane->GetUpperAxisX() : -Plane->GetLowerAxisX();
    u.Normalize();
    const int n = kPointCount;
    for (int i = 0; i < 3; ++i) {
        SetLabel(i, Points[i] + u * 4.0);
        // Slots 5, 4 and 3 belong to points 6, 5 and 4. The middle point, 3, has no partner and
        // gets no label.
        SetLabel(n - 2 - i, Points[n - 1 - i] - u * 4.0);
    }
}

// Moves existing labels to where the user transform shows the points, 5 units outward along the
// line joining each pair. Points shown at x = 20 and x = -20 get anchors at 25 and -25. Without a
// user transform the anchors from RebuildLabels stand.
void ArchFormChart::UpdateLabelPositions() {
    vtkLinearTransform* user = GetUserTransform();
    if (!user) return;
    for (int i = 0; i < 3; ++i) {
        const Vector3d a = Through(user, Points[i]), b = Through(user, Points[6 - i]);
        Vector3d d = a - b;
        d.Normalize();
        if (Labels[i]) Labels[i]->SetAnchorPoint(a + d * 5.0);
        if (Labels[5 - i]) Labels[5 - i]->SetAnchorPoint(b - d * 5.0);
    }
}

void ArchFormChart::RebuildCurve() {
    // The old control points must go first, or the seven points would be added behind them.
    Curve->Reset();
    Curve->SetInterpolating(true);
    for (const Vector3d& p : Points)
        Curve->AddControlPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    BuildCurveDisplay();
}

// Redraws from the control points the curve already holds and does not copy Points into it. After
// a change to Points alone, RebuildCurve is the one that refills the curve.
void ArchFormChart::RebuildFromControlPoints() {
    for (int i = 0; i < kPointCount; ++i) PlaceMarker(i);
    BuildCurveDisplay();
    RebuildLabels();
}

bool ArchFormChart::ParseStandardArchForm(const std::string& text, Vector3d points[kPointCount],
                                          std::string* reason) {
    // Lines as a 500-byte line buffer reads them: a longer line counts as several.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        std::size_t stop = end == std::string::npos ? text.size() : end + 1;
        // The newline counts towards the length, so a line of 1200 characters with its newline
        // becomes pieces of 499, 499 and 202. This shifts the numbering of the lines after it.
        if (stop - at > kLineBuffer) stop = at + kLineBuffer;
        std::string line = text.substr(at, stop - at);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.push_back(line);
        at = stop;
    }
    if (lines.empty() || lines[0].compare(0, 3, "AFC") != 0) {
        if (reason) *reason = "Wrong File Format!";
        return false;
    }
    int count = 0;
    double x = 0.0;  // a first point line of one field has no x to keep
    // Points start at the third line, and reading stops at the seventh point, so whatever follows
    // is not checked.
    for (std::size_t k = 2; k < lines.size() && count < kPointCount; ++k) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (;;) {
            const std::size_t comma = lines[k].find(',', from);
            fields.push_back(lines[k].substr(from, comma == std::string::npos ? std::string::npos : comma - from));
            if (comma == std::string::npos) break;
            from = comma + 1;
        }
        double y = 0.0;
        // The last two fields are x and y, whatever stands before them: "P,12.5,-3" gives x 12.5
        // and y -3. A line of one field gives only y and keeps the x of the line before.
        const bool read = FiniteNumberC(std::string_view(fields.back()), y) &&
                          (fields.size() < 2 || FiniteNumberC(std::string_view(fields[fields.size() - 2]), x));
        if (!read || !checked::Coordinate(x) || !checked::Coordinate(y)) {
            if (reason) *reason = "a number that is not finite or beyond 1000 mm in line " + std::to_string(k + 1);
            return false;
        }
        // Points are stored as they are read, so after a failure the caller's array may be partly
        // filled.
        points[count++].Set(x, y, 0.0);
    }
    if (count < kPointCount) {
        if (reason) *reason = "fewer than seven points";
        return false;
    }
    return true;
}

bool ArchFormChart::IsSoundArch(const Vector3d points[kPointCount], std::string* reason) {
    // This must come before the distance test: a distance that is not a number is never less than
    // the gap, so such a point would pass there.
    for (int k = 0; k < kPointCount; ++k)
        if (!checked::Coordinate(points[k].x) || !checked::Coordinate(points[k].y) ||
            !checked::Coordinate(points[k].z)) {
            if (reason) *reason = "point " + std::to_string(k + 1) + " is not finite or lies beyond 1000 mm";
            return false;
        }
    // Any two, not only neighbours: a pair (i, 6 - i) at one place has no
    // direction to widen along, neighbours none for the curve.
    for (int a = 0; a < kPointCount; ++a)
        for (int b = a + 1; b < kPointCount; ++b)
            if ((points[a] - points[b]).Length() < kMinPointGap) {
                if (reason)
                    *reason = "points " + std::to_string(a + 1) + " and " + std::to_string(b + 1) + " lie at one place";
                return false;
            }
    return true;
}

std::string ArchFormChart::DamagedText(const std::string& path, const std::string& reason) {
    return "The arch form file " + path + " is damaged and was not read: " + reason + ".";
}

// A missing or unreadable file returns false without a message; a file that is read but refused
// shows one. Nothing in the chart changes until every check has passed.
bool ArchFormChart::LoadStandardArchForm(int jaw, const char* path, OcclusalPlane* plane) {
    std::string text;
    if (!path || !files::ReadFile(files::ResolveCase(path), text)) return false;
    Vector3d parsed[kPointCount];
    std::string reason;
    bool sound = ParseStandardArchForm(text, parsed, &reason);
    // The reason is compared as text, so this wording must stay the same as in
    // ParseStandardArchForm.
    if (!sound && reason == "Wrong File Format!") {
        AppMessageBox(reason);
        return false;
    }
    // The points as the chart holds them, and as a chart file would store
    // them, keep the rule.
    Vector3d projected[kPointCount];
    for (int k = 0; sound && k < kPointCount; ++k) {
        const Vector3d p = plane ? plane->ProjectPointOntoPlane(parsed[k], jaw) : parsed[k];
        projected[k].Set(p.x, p.y, p.z);
        // From here on parsed holds the projected point rounded to float, as a saved file would,
        // while projected keeps full precision for the chart.
        parsed[k].Set(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    if (sound) sound = IsSoundArch(projected, &reason) && IsSoundArch(parsed, &reason);
    if (!sound) {
        AppMessageBox(DamagedText(path, reason));
        return false;
    }
    // The jaw is set before RebuildLabels, which chooses the label direction by it.
    Jaw = jaw;
    Curve->Reset();
    Curve->SetInterpolating(true);
    for (int k = 0; k < kPointCount; ++k) {
        Points[k] = projected[k];
        Curve->AddControlPoint(static_cast<float>(Points[k].x), static_cast<float>(Points[k].y),
                               static_cast<float>(Points[k].z));
        PlaceMarker(k);
    }
    RebuildLabels();
    // This only moves labels that exist, so it has to follow RebuildLabels.
    UpdateLabelPositions();
    BuildCurveDisplay();
    return true;
}

bool ArchFormChart::WriteBytes(char* buffer, int& offset) {
    // BodyBytes would write an identity matrix here, but a chart without a user transform is
    // refused instead. The caller's buffer needs GetByteSize() bytes free from offset on.
    if (!GetUserTransform()) return false;
    const std::string body = BodyBytes();
    std::memcpy(buffer + offset, body.data(), body.size());
    offset += GetByteSize();
    return true;
}

bool ArchFormChart::SaveFile(const std::string& path) {
    std::string bytes(static_cast<std::size_t>(kHeaderSize + GetByteSize()), '\0');
    // The point count is stored as a float at byte 12, where LoadFile looks for it; the other
    // header bytes stay zero.
    PutFloat(&bytes[12], static_cast<float>(kPointCount));
    int offset = kHeaderSize;
    if (!WriteBytes(bytes.data(), offset)) return false;
    // The file is touched only once all its bytes are ready, so a failed WriteBytes leaves the old
    // one alone.
    return files::ReplaceFile(path, bytes);
}

// Reads a row-by-row 4x4 matrix of floats and then n points, and stores the points already carried
// through the matrix. It checks neither size nor values, so CheckBody and a length test must come
// first. The curve gets its control points here, but the caller still has to build its display.
void ArchFormChart::ReadBytes(const char* buffer, int& offset, int /*size*/, int n) {
    vtkNew<vtkMatrix4x4> m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c, offset += 4) m->SetElement(r, c, GetFloat(buffer + offset));
    for (int k = 0; k < n && k < kPointCount; ++k)
        for (int c = 0; c < 3; ++c, offset += 4) Points[k][c] = GetFloat(buffer + offset);
    vtkNew<vtkTransform> t;
    t->PostMultiply();
    t->SetMatrix(m);
    Curve->Reset();
    for (int k = 0; k < kPointCount; ++k) {
        // This runs over all seven points: with n = 5, points 5 and 6 are the chart's own, moved
        // by the file's matrix too.
        Points[k] = Through(t, Points[k]);
        Curve->AddControlPoint(static_cast<float>(Points[k].x), static_cast<float>(Points[k].y),
                               static_cast<float>(Points[k].z));
        PlaceMarker(k);
    }
    RebuildLabels();
}

// Works out where ReadBytes would put the points, but writes them to placed and leaves the chart
// alone. The body must hold 64 + 12 * n bytes, and reason must not be null.
bool ArchFormChart::CheckBody(const char* body, int n, Vector3d placed[kPointCount], std::string* reason) const {
    double m[16];
    for (int i = 0; i < 16; ++i) m[i] = GetFloat(body + 4 * i);
    if (!checked::ScaledRigid(m, kMinChartScale, kMaxChartScale)) {
        *reason = "its placement is no turn, even scale and shift within a case";
        return false;
    }
    vtkNew<vtkMatrix4x4> matrix;
    matrix->DeepCopy(m);
    for (int k = 0; k < kPointCount; ++k) {
        // The points from n on are the chart's own, as the reading keeps them.
        double p[4] = {Points[k].x, Points[k].y, Points[k].z, 1.0};
        if (k < n)
            for (int c = 0; c < 3; ++c) p[c] = GetFloat(body + 64 + 12 * k + 4 * c);
        if (!checked::Coordinates(p, 3)) {
            *reason = "point " + std::to_string(k + 1) + " is not finite or lies beyond 1000 mm";
            return false;
        }
        double shown[4];
        matrix->MultiplyPoint(p, shown);
        placed[k].Set(shown[0], shown[1], shown[2]);
    }
    return IsSoundArch(placed, reason);
}

// Writes the matrix and the untransformed points side by side, 16 + 21 floats or 148 bytes, which
// GetByteSize must cover. Reading applies the matrix to the points, so a loaded chart holds them
// where they were shown.
std::string ArchFormChart::BodyBytes() {
    std::string body(static_cast<std::size_t>(GetByteSize()), '\0');
    char* at = body.data();
    vtkNew<vtkMatrix4x4> identity;
    vtkLinearTransform* user = GetUserTransform();
    vtkMatrix4x4* m = user ? user->GetMatrix() : identity.Get();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c, at += 4) PutFloat(at, static_cast<float>(m->GetElement(r, c)));
    for (const Vector3d& p : Points)
        for (int c = 0; c < 3; ++c, at += 4) PutFloat(at, static_cast<float>(p[c]));
    return body;
}

// Tests the chart in its saved form, with values rounded to float, by the same check that LoadFile
// applies.
bool ArchFormChart::IsSound() {
    const std::string body = BodyBytes();
    Vector3d placed[kPointCount];
    std::string reason;
    return CheckBody(body.data(), kPointCount, placed, &reason);
}

bool ArchFormChart::LoadFile(const char* path) {
    std::string bytes;
    if (!path || !files::ReadFile(files::ResolveCase(path), bytes)) return false;
    auto refuse = [path](const std::string& reason) {
        AppMessageBox(DamagedText(path, reason));
        return false;
    };
    if (bytes.size() < static_cast<std::size_t>(kHeaderSize)) return refuse("it is shorter than its header");
    const float count = GetFloat(bytes.data() + 12);
    // Put as a negated range so that a count that is not a number is refused too. A fraction is
    // cut off: 7.9 reads as 7.
    if (!(count >= 1.0f && count < 8.0f)) return refuse("its point count is not 1 to 7");
    const int n = static_cast<int>(count);
    // The header test above keeps this unsigned subtraction from wrapping round. Seven points need
    // 148 bytes after the header; extra bytes are allowed.
    if (bytes.size() - kHeaderSize < static_cast<std::size_t>(64 + 12 * n))
        return refuse("it is shorter than its point count says");
    Vector3d placed[kPointCount];
    std::string reason;
    if (!CheckBody(bytes.data() + kHeaderSize, n, placed, &reason)) return refuse(reason);
    int offset = 0;
    ReadBytes(bytes.data() + kHeaderSize, offset, static_cast<int>(bytes.size()) - kHeaderSize, n);
    Curve->SetInterpolating(true);
    BuildCurveDisplay();
    return true;
}

// Moves point i and its partner along the line joining them, apart for a positive amount and
// together for a negative one. Points at x = 20 and x = -20 with amount 0.5 go to 20.5 and -20.5,
// so the width grows by twice the amount.
void ArchFormChart::MovePointPair(float amount, int i) {
    const int n = kPointCount;
    if (i < 0 || i >= n) return;
    const int j = n - 1 - i;
    Vector3f d(static_cast<float>(Points[i].x - Points[j].x), static_cast<float>(Points[i].y - Points[j].y),
               static_cast<float>(Points[i].z - Points[j].z));
    d.Normalize();
    const Vector3d dd(d);
    const bool placed = GetUserTransform() != nullptr;
    // A move that brings two points to one place (a pair met, a point run
    // onto its neighbour) would leave a chart no file keeps: not made.
    const Vector3d before[2] = {Points[i], Points[j]};
    // The move is made on trial, because IsSound reads Points itself, and is undone before the
    // result is looked at. Markers, labels and curve are touched only after a sound result.
    Points[i] = Points[i] + dd * amount;
    Points[j] = Points[j] - dd * amount;
    const bool sound = IsSound();
    Points[i] = before[0];
    Points[j] = before[1];
    if (!sound) return;
    Points[i] = Points[i] + dd * amount;
    if (!placed && Labels[i]) Labels[i]->SetAnchorPoint(Points[i] + dd * 2.0);
    if (Markers[i]) Markers[i]->SetPosition(Points[i].x, Points[i].y, Points[i].z);
    Points[j] = Points[j] - dd * amount;
    if (!placed && n - 2 - i >= 0 && Labels[n - 2 - i]) Labels[n - 2 - i]->SetAnchorPoint(Points[j] - dd * 2.0);
    if (Markers[j]) Markers[j]->SetPosition(Points[j].x, Points[j].y, Points[j].z);
    // Under a user transform the labels stand in transformed coordinates, so they are set here,
    // once both points have moved.
    if (placed) UpdateLabelPositions();
    RebuildCurve();
}

// Feeds the curve straight from slot points, 0 to 16 for the upper jaw and 17 to 34 for the lower,
// leaving Points, markers and labels alone. The points are added after any control points the
// curve already holds.
void ArchFormChart::BuildFromSlotPoints(int jaw, const Vector3f points[40]) {
    const int from = jaw == 0 ? 0 : 17, to = jaw == 0 ? 16 : 34;
    for (int s = from; s <= to; ++s) {
        const Vector3f& p = points[s];
        // A slot counts as empty when any one of its coordinates is exactly -1.
        if (p.x == -1.0f || p.y == -1.0f || p.z == -1.0f) continue;
        Curve->AddControlPoint(p.x, p.y, p.z);
    }
    BuildCurveDisplay();
    VisibilityOn();
}
