/*
 * Loads, checks, rebuilds and writes a case's gum lines, and joins them into polylines. Two tables
 * share each line: the inherited marker set holds the key points, gumLineCurves_ the curve
 * records, and key j is followed by curve j + 1. Loading checks the whole file before it stores
 * anything from it, then fills both tables and builds the polylines from them. Saving and
 * rebuilding meet in EncodeFile, which takes the curves from the table it is handed but the key
 * points from the marker set as it stands, so a rebuild must set the key points first.
 */
#include "gum/GumLineInfo.h"
#include "core/NurbsCurve.h"

#include "controls/DebugLogStream.h"
#include "core/CheckedValue.h"
#include "core/MotionTransform.h"
#include "core/ToothLocalFrame.h"
#include "model/DentalArchAssembly.h"
#include "model/JawAssembly.h"
#include "model/ToothActor.h"
#include "platform/fs.h"

#include <vtkCellArray.h>
#include <vtkIdList.h>
#include <vtkObjectFactory.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkTransform.h>

#include <bit>
#include <cmath>
#include <cstring>

// Records go between memory and file by memcpy with no conversion, so the struct's layout and byte
// order are the file format.
static_assert(std::endian::native == std::endian::little, "the gum-line file is little-endian, as in memory");
// A change to GumLineCurve or to the marker block that alters their size stops the build here,
// before it can make existing files unreadable.
static_assert(GumLineInfo::kFileSize == 5066800, "gum-line file size");

vtkStandardNewMacro(GumLineInfo);

vtkSmartPointer<GumLineInfo> GumLineInfo::New(float markerRadius) {
    // Take adopts the reference New gives; a plain assignment would add a second one, and the
    // object would never be freed.
    auto info = vtkSmartPointer<GumLineInfo>::Take(New());
    info->SetMarkerRadius(markerRadius);
    return info;
}

GumLineInfoHolder GumLineInfo::NewHeld(float markerRadius) {
    GumLineInfo* info = New();
    info->SetMarkerRadius(markerRadius);
    return GumLineInfoHolder(info);  // the holder takes the reference New gives
}

GumLineInfo::GumLineInfo() {
    // A pick near a key point must never remove it.
    SetRemoveOnPick(false);
    for (auto& jaw : jawCurves_)
        for (auto& curve : jaw) curve = std::make_unique<NurbsCurve>();
}

GumLineInfo::~GumLineInfo() = default;

// Null until the slot's line is first built, and again after ClearCurrentTooth. Later rebuilds
// refill the same object, so a caller that holds it sees the new line.
vtkPolyData* GumLineInfo::GetToothGumLine(int slot) { return ValidSlot(slot) ? gumLinePolyData_[slot].Get() : nullptr; }

GumLineCurve* const* GumLineInfo::GetCurvesOfTooth(int slot) {
    if (!ValidSlot(slot)) return nullptr;
    // The raw pointers are copied afresh on each call, because loading or clearing replaces the
    // records. An array fetched earlier may hold freed pointers until this is called again for the
    // slot.
    for (int j = 0; j < kRecordsPerSlot; ++j) curveViews_[slot][j] = gumLineCurves_[slot][j].get();
    return curveViews_[slot];
}

vtkAssembly* GumLineInfo::GetJawAssembly(int jaw) {
    if (jaw == 0 || jaw == 1) return jawAssemblies_[jaw];
    return nullptr;
}

// Joins key 0, curve 1, key 1, curve 2 and so on until the counted total is reached. Three key
// points with curves of 50 and 20 points give 1 + 50 + 1 + 20 + 1 = 73 points.
void GumLineInfo::RebuildToothGumLine(int slot) {
    if (!ValidSlot(slot)) return;
    const int keys = GetPointCount(slot);
    // Without key points the slot keeps whatever polyline it had.
    if (keys <= 0) return;
    int total = keys;
    for (int j = 1; j < kRecordsPerSlot; ++j)
        if (const GumLineCurve* c = gumLineCurves_[slot][j].get()) total += c->lastIndex + 1;

    vtkNew<vtkPoints> points;
    points->SetDataTypeToDouble();
    points->Allocate(total);
    auto addKey = [&](int j) {
        const TaggedPoint3f& p = Points[slot][j];
        points->InsertNextPoint(p.x, p.y, p.z);
    };
    addKey(0);
    for (int j = 1; points->GetNumberOfPoints() < total; ++j) {
        if (j < kRecordsPerSlot) {
            if (const GumLineCurve* c = gumLineCurves_[slot][j].get())
                for (int k = 0; k <= c->lastIndex && points->GetNumberOfPoints() < total; ++k)
                    points->InsertNextPoint(c->points[k]);
        }
        // With as many curves as key points the last curve completes the total, and key j is not
        // one of those counted: two keys and two curves end after curve 2, without key 2.
        if (points->GetNumberOfPoints() >= total) break;
        if (j >= kPointsPerSlot) break;  // no key point beyond the table
        addKey(j);
    }
    const vtkIdType n = points->GetNumberOfPoints();
    vtkNew<vtkCellArray> lines;
    // No segment is added from the last point to the first; the line closes only because its last
    // key point is a copy of key 0.
    for (vtkIdType i = 0; i + 1 < n; ++i) {
        const vtkIdType ids[2] = {i, i + 1};
        lines->InsertNextCell(2, ids);
    }
    vtkNew<vtkPolyData> line;
    line->SetPoints(points);
    line->SetLines(lines);
    // Copied into the slot's existing object instead of replacing it, so pointers handed out by
    // GetToothGumLine stay valid.
    if (!gumLinePolyData_[slot]) gumLinePolyData_[slot] = vtkSmartPointer<vtkPolyData>::New();
    gumLinePolyData_[slot]->DeepCopy(line);
}

namespace {

template <typename T>
bool Point3(const T* v) {
    return checked::Coordinates(v, 3);
}

// Copied out because a place in the byte string need not be aligned for a record. Slot 2, curve 3
// is record 103, at byte 312,296. The result is scratch itself, overwritten by the next call with
// the same scratch; the bounds are the caller's to keep.
const GumLineCurve& RecordAt(const char* bytes, int slot, int j, GumLineCurve& scratch) {
    std::memcpy(&scratch, bytes + (static_cast<std::size_t>(slot) * GumLineInfo::kRecordsPerSlot + j) * sizeof(GumLineCurve),
                sizeof(GumLineCurve));
    return scratch;
}

// Why the file cannot be taken, or empty when it can.
std::string CheckFile(const std::string& bytes) {
    // Checked first, since each read below relies on the full length being there.
    if (bytes.size() != GumLineInfo::kFileSize)
        return "size " + std::to_string(bytes.size()) + " instead of " + std::to_string(GumLineInfo::kFileSize);
    GumLineCurve r;
    for (int i = 0; i < GumLineInfo::kFileSlots; ++i) {
        // A line's first curve is record 1, so a last index of 0 there marks a slot without a
        // line. LoadFile skips by the same test; the two must stay alike, or it would store
        // records not checked here.
        if (RecordAt(bytes.data(), i, 1, r).lastIndex == 0) continue;  // the slot is not read
        for (int j = 0; j < GumLineInfo::kRecordsPerSlot; ++j) {
            RecordAt(bytes.data(), i, j, r);
            if (r.lastIndex < 1) continue;
            // Must come before the loop over the points, which would otherwise read past the
            // record's arrays.
            if (r.lastIndex >= GumLineCurve::kMaxPoints)
                return "slot " + std::to_string(i) + " curve " + std::to_string(j) + ": last index " +
                       std::to_string(r.lastIndex);
            bool sound = Point3(r.startPoint) && Point3(r.targetPoint);
            for (int k = 0; k <= r.lastIndex && sound; ++k) sound = Point3(r.points[k]) && Point3(r.normals[k]);
            if (!sound)
                return "slot " + std::to_string(i) + " curve " + std::to_string(j) + ": value not finite or beyond 1000 mm";
        }
    }
    if (!ToothPointMarkers::IsSoundBlock(bytes.data() + GumLineInfo::kCurveBlockSize, ToothPointMarkers::kByteSize))
        return "a key point not finite or beyond 1000 mm";
    return {};
}

}  // namespace

void GumLineInfo::LoadFile(const std::string& caseFolder) {
    const std::string path = files::FindPath(caseFolder, "\\Working Folder\\GumLineInfo.gl");
    std::string bytes;
    if (!files::ReadFile(path, bytes)) {
        loaded_ = false;
        return;
    }
    // Checked in full before the first record is stored, so a bad value in the last slot cannot
    // leave half a file loaded.
    const std::string fault = CheckFile(bytes);
    if (!fault.empty()) {
        loaded_ = false;
        DebugLog() << ("GumLineInfo.gl refused (" + fault + "): the case opens without gum\n").c_str();
        return;
    }
    loaded_ = true;
    for (int i = 0; i < kFileSlots; ++i) {
        GumLineCurve r;
        if (RecordAt(bytes.data(), i, 1, r).lastIndex == 0) continue;
        for (int j = 0; j < kRecordsPerSlot; ++j) {
            RecordAt(bytes.data(), i, j, r);
            // An empty record between used ones drops the curve held there; the line then runs
            // straight from one key point to the next.
            if (r.lastIndex < 1) {
                gumLineCurves_[i][j].reset();
                continue;
            }
            // The whole record, so that saving it again gives the same bytes.
            gumLineCurves_[i][j] = std::make_unique<GumLineCurve>(r);
            editedFlags_[i] = 1;
        }
    }
    // The old key points go before the new ones are read, and the polylines come last, as they
    // draw on both the key points and the curves.
    ClearAll();
    ReadBytes(bytes.data() + kCurveBlockSize, GetMarkerByteSize());
    RebuildMarkers();
    SetShowPoints(true);
    for (int slot = 1; slot <= 32; ++slot) RebuildToothGumLine(slot);
}

// Builds the file in memory at its full fixed size. The pose is applied to a copy of each record,
// so the table keeps its own coordinates and a second save does not move the points twice.
std::string GumLineInfo::EncodeFile(const CurveRow* rows, DentalArchAssembly* arch) {
    std::string bytes(kFileSize, '\0');
    for (int i = 0; i < kFileSlots; ++i) {
        ToothActor* tooth = arch ? arch->GetTooth(i) : nullptr;
        vtkNew<vtkTransform> t;
        if (tooth) GetUnplacedWorldTransform(tooth, t);
        for (int j = 0; j < kRecordsPerSlot; ++j) {
            GumLineCurve r{};
            if (const GumLineCurve* c = rows[i][j].get()) {
                r = *c;
                if (tooth)
                    for (int k = 0; k <= c->lastIndex && k < GumLineCurve::kMaxPoints; ++k)
                        t->TransformPoint(c->points[k], r.points[k]);
            } else {
                // An empty record is written as zeros, which CheckFile and LoadFile read as no
                // curve.
                r.lastIndex = 0;
            }
            std::memcpy(bytes.data() + (static_cast<std::size_t>(i) * kRecordsPerSlot + j) * sizeof(GumLineCurve), &r,
                        sizeof r);
        }
    }
    // These come from the marker set, not from rows: whoever passes another curve table must have
    // set the matching key points already.
    const std::string keys = WriteBytes();
    std::memcpy(bytes.data() + kCurveBlockSize, keys.data(), GetMarkerByteSize());
    return bytes;
}

bool GumLineInfo::WriteFile(const std::string& caseFolderWithSeparator, const std::string& bytes, std::string* error) {
    const std::string folder = files::FindPath(caseFolderWithSeparator, "Working Folder");
    if (!files::MakeFolders(folder)) {
        if (error) *error = "cannot create " + folder;
        return false;
    }
    return files::ReplaceFile(files::FindPath(folder, "GumLineInfo.gl"), bytes, error);
}

bool GumLineInfo::SaveFile(const std::string& folder, DentalArchAssembly* arch, std::string* error) {
    // After a missing or refused file the tables do not stand for the case; saving them would
    // overwrite the file on disk.
    if (!loaded_) {
        if (error) *error = "no gum lines loaded";
        return false;
    }
    return WriteFile(folder, EncodeFile(gumLineCurves_, arch), error);
}

namespace {

// The crown cell that holds the edge a-b (the border edge's only cell), -1 when none.
int CellOfEdge(vtkPolyData* mesh, int a, int b) {
    vtkNew<vtkIdList> cells;
    // Cell -1 leaves no cell out, so the edge's own cell is found; with several, the first is
    // taken. The mesh's links must have been built.
    mesh->GetCellEdgeNeighbors(-1, a, b, cells);
    return cells->GetNumberOfIds() > 0 ? static_cast<int>(cells->GetId(0)) : -1;
}

}  // namespace

bool GumLineInfo::RebuildAndSave(const std::string& caseFolder, DentalArchAssembly* arch,
                                 const GumLinePointSource& source, std::string* error) {
    if (!arch) {
        if (error) *error = "no dental arch";
        return false;
    }
    // All lists are gathered and measured before any key point is touched, so one tooth with too
    // long a line refuses the rebuild while the marker set is still whole.
    GumLinePointList lists[kFileSlots];
    bool has[kFileSlots] = {};
    for (int i = 0; i < kFileSlots; ++i) {
        ToothActor* tooth = arch->GetTooth(i);
        if (!tooth || !tooth->GetMesh()) continue;
        has[i] = source && source(tooth, lists[i]);
        if (!has[i]) continue;
        // Curves 1-49 of a 50-record row hold at most 49 chunks.
        if (lists[i].ids.size() > static_cast<std::size_t>(kMaxPointsPerLine)) {
            if (error)
                *error = "tooth " + std::to_string(i) + ": gum line of " + std::to_string(lists[i].ids.size()) +
                         " points (at most " + std::to_string(kMaxPointsPerLine) + ")";
            return false;
        }
        // Missing vectors become zero, so that each id has one when the normals are filled below.
        if (lists[i].vectors.size() < lists[i].ids.size()) lists[i].vectors.resize(lists[i].ids.size(), Vector3d(0, 0, 0));
    }

    auto rows = std::make_unique<CurveRow[]>(kFileSlots);
    for (int i = 0; i < kFileSlots; ++i) {
        ToothActor* tooth = arch->GetTooth(i);
        if (!tooth) continue;
        // Done for a tooth without a border too, so its old key points do not outlive the curves,
        // which are written empty.
        ClearTooth(i);
        if (!has[i] || lists[i].ids.empty()) continue;
        vtkPolyData* mesh = tooth->GetMesh();
        // CellOfEdge looks up cells by their points, which needs these links.
        mesh->BuildLinks();
        const std::vector<int>& ids = lists[i].ids;
        const int count = static_cast<int>(ids.size());
        vtkNew<vtkTransform> world;
        tooth->GetWorldTransform(world, false);
        auto meshPoint = [&](int id) {
            double p[3];
            mesh->GetPoint(id, p);
            return Vector3d(p[0], p[1], p[2]);
        };
        // Rounded up: 120 points make three chunks of 50, 50 and 20. Each chunk's first point
        // becomes a key point and the rest its curve, here 49, 49 and 19 points.
        const int chunks = (count + GumLineCurve::kMaxPoints - 1) / GumLineCurve::kMaxPoints;
        // A last chunk of two points would make a curve of one point, whose last index 0 reads back as an
        // empty record: the line would lose that point. The chunk before it gives up one point instead.
        const bool twoLeft = chunks > 1 && count - (chunks - 1) * GumLineCurve::kMaxPoints == 2;
        for (int c = 0; c < chunks; ++c) {
            // With 102 points the chunks start at 0, 50 and 99 and hold 50, 49 and 3 points, so
            // the last curve has two. With 101, the last chunk is a key point alone; its last
            // index of -1 loads as empty.
            const int s = c * GumLineCurve::kMaxPoints - (twoLeft && c + 1 == chunks ? 1 : 0);
            const int z = c + 1 < chunks ? GumLineCurve::kMaxPoints - (twoLeft && c + 2 == chunks ? 1 : 0) : count - s;
            Vector3d key = meshPoint(ids[s]);
            if (i < 17) {
                double w[3];
                world->TransformPoint(&key.x, w);
                key.Set(w[0], w[1], w[2]);
            }
            AddPointWithTag(i, key, ids[s]);
            auto record = std::make_unique<GumLineCurve>();
            std::memset(record.get(), 0, sizeof(GumLineCurve));
            // The next chunk's first point; the remainder wraps the last chunk round to the line's
            // first point.
            const int nextKey = ids[(s + z) % count];
            for (int m = 1; m < z; ++m) {
                const int id = ids[s + m];
                const Vector3d p = meshPoint(id);
                std::memcpy(record->points[m - 1], &p.x, sizeof record->points[m - 1]);
                std::memcpy(record->normals[m - 1], &lists[i].vectors[s + m].x, sizeof record->normals[m - 1]);
                record->edgeIds[m - 1][0] = -1;
                record->edgeIds[m - 1][1] = id;
                // The curve's last point pairs with the next key point, so the cell lookup follows
                // the border across the join between chunks.
                const int following = m + 1 < z ? ids[s + m + 1] : nextKey;
                record->cellIds[m - 1] = CellOfEdge(mesh, id, following);
            }
            // z - 1 points follow the key point, so the last index is z - 2.
            record->lastIndex = z - 2;
            record->endCell = -1;
            const Vector3d start = meshPoint(ids[s]), target = meshPoint(nextKey);
            for (int d = 0; d < 3; ++d) {
                record->startPoint[d] = static_cast<float>(start[d]);
                record->targetPoint[d] = static_cast<float>(target[d]);
            }
            // Record 0 stays empty, because curve c + 1 runs from key c to key c + 1.
            rows[i][c + 1] = std::move(record);
        }
        // Close the line with a copy of key point 0 (its marker is key point 0's).
        int free = 0;
        while (free < kPointsPerSlot && !Points[i][free].IsEmpty()) ++free;
        // The copy follows the last curve: with 120 points the keys are 0, 1 and 2, and the copy
        // becomes key 3. A full table leaves the line open.
        if (free < kPointsPerSlot && Counts[i] > 0) {
            const TaggedPoint3f first = Points[i][0];
            Points[i][free].Set(first.x, first.y, first.z, -1);
            ++Counts[i];
        }
    }
    // The curves are still in mesh coordinates here; EncodeFile carries them by the pose. If the
    // write fails, the marker set already holds the new key points.
    return WriteFile(caseFolder + "/", EncodeFile(rows.get(), arch), error);
}

// Copies the border out of the tooth, with zero vectors where it has none; false when there are no
// ids.
bool GumLineInfo::ToothBorder(ToothActor* tooth, GumLinePointList& out) {
    const int count = tooth->GetGumLineCount();
    const int* ids = tooth->GetGumLineIds();
    const Vector3d* vectors = tooth->GetGumLineVectors();
    if (count <= 0 || !ids) return false;
    out.ids.assign(ids, ids + count);
    if (vectors)
        out.vectors.assign(vectors, vectors + count);
    else
        out.vectors.assign(count, Vector3d(0, 0, 0));
    return true;
}

bool GumLineInfo::RebuildAndSave(const std::string& caseFolder, DentalArchAssembly* arch, std::string* error) {
    return RebuildAndSave(caseFolder, arch, ToothBorder, error);
}

void GumLineInfo::SetCurrentTooth(ISceneTooth* tooth) {
    DentalArchAssembly* arch = GetDentalArch();
    // Null, or a call before the arch is set, leaves no current tooth.
    currentTooth_ = tooth && arch ? arch->GetTooth(tooth->GetToothNumber()) : nullptr;
}

void GumLineInfo::MarkCurrentToothEdited() {
    if (!currentTooth_) return;
    const int n = currentTooth_->GetToothNumber();
    if (ValidSlot(n) && editedFlags_[n] == 0) editedFlags_[n] = 1;
}

// Leaves loaded_ alone, so a later SaveFile writes the slot's records empty and the next load
// skips the slot.
void GumLineInfo::ClearCurrentTooth() {
    if (!currentTooth_) return;
    const int n = currentTooth_->GetToothNumber();
    if (!ValidSlot(n)) return;
    gumLinePolyData_[n] = nullptr;
    for (auto& c : gumLineCurves_[n]) c.reset();
    editedFlags_[n] = 0;
    ClearTooth(n);
}
