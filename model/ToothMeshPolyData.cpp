/*
 * Converts a tooth's crown mesh and local frame to and from one flat byte blob. PackBlob writes
 * points, triangle ids and frame through a single running offset, and UnpackBlob reads them back
 * in the same order; BlobSizeFor gives the size both rely on. Unpacking fills and checks new
 * arrays first and touches the mesh only after the last check has passed. A change to the layout
 * has to be made in all three methods together.
 */
#include "model/ToothMeshPolyData.h"

#include "collision/CollBufferType.h"
#include "core/ByteIO.h"
#include "core/ToothLocalFrame.h"

#include <vtkCellArray.h>
#include <vtkDataSet.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkMatrix4x4.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkSmartPointer.h>
#include <vtkUnsignedCharArray.h>

#include <algorithm>
#include <cmath>
#include <limits>

vtkStandardNewMacro(ToothMeshPolyData);

ToothMeshPolyData::ToothMeshPolyData() = default;
ToothMeshPolyData::~ToothMeshPolyData() = default;

std::int64_t ToothMeshPolyData::BlobSizeFor(std::int64_t points, std::int64_t triangles) {
    // Three 4-byte floats per point and three 4-byte ids per triangle: 4 points and 2 triangles
    // take 48 + 24 bytes, and the 48-byte frame brings the blob to 120.
    return 12 * points + 12 * triangles + ToothLocalFrame::kByteSize;
}

std::int64_t ToothMeshPolyData::GetBlobSize() {
    return BlobSizeFor(GetNumberOfPoints(), GetNumberOfPolys());
}

std::vector<char> ToothMeshPolyData::PackBlob(vtkMatrix4x4* pointTransform,
                                              const ToothLocalFrame* frame) {
    const std::int64_t size = GetBlobSize();
    // The running offset below is an int, so a size beyond its range is refused before the buffer
    // is allocated.
    if (size > std::numeric_limits<std::int32_t>::max()) return {};
    std::vector<char> blob(static_cast<std::size_t>(size));
    char* out = blob.data();
    int offset = 0;

    const vtkIdType pointCount = GetNumberOfPoints();
    for (vtkIdType i = 0; i < pointCount; ++i) {
        // GetPoint fills the first three values only; the fourth stays 1 so that the matrix's
        // translation takes effect.
        double p[4] = {0, 0, 0, 1};
        GetPoint(i, p);
        if (pointTransform != nullptr) {
            double moved[4];
            pointTransform->MultiplyPoint(p, moved);
            // Dividing by the fourth value brings the result back to plain coordinates; for a
            // matrix without a projective part it is 1.
            for (int k = 0; k < 3; ++k) p[k] = moved[k] / moved[3];
        }
        for (int k = 0; k < 3; ++k) byteio::PutFloat(out, offset, static_cast<float>(p[k]));
    }

    vtkCellArray* polys = GetPolys();
    if (polys != nullptr) {
        vtkIdType n = 0;
        const vtkIdType* ids = nullptr;
        for (polys->InitTraversal(); polys->GetNextCell(n, ids);) {
            // The buffer holds 12 bytes per cell, so a cell with more than three ids would run
            // past its end.
            if (n != 3) return {};
            for (int k = 0; k < 3; ++k) {
                if (ids[k] < 0 || ids[k] > std::numeric_limits<std::int32_t>::max()) return {};
                byteio::PutInt(out, offset, static_cast<std::int32_t>(ids[k]));
            }
        }
    }
    (frame != nullptr ? frame : Frame)->WriteBytes(out, offset);
    return blob;
}

namespace {

bool Fail(std::string* error, const std::string& text) {
    if (error != nullptr) *error = text;
    return false;
}

}  // namespace

static_assert(ToothMeshPolyData::kMaxCrownExtent == CollBufferType::kMaxMeshExtent,
              "collision grids are sized for the largest crown a tooth data file holds");

bool ToothMeshPolyData::UnpackBlob(const char* blob, std::size_t size, int points,
                                   int triangles, std::string* error) {
    if (points < 0 || triangles < 0) return Fail(error, "negative point or triangle count");
    const std::int64_t need = BlobSizeFor(points, triangles);
    // This has to come before the first read. The counts are known not to be negative here, so the
    // cast to unsigned keeps the value of need.
    if (blob == nullptr || static_cast<std::uint64_t>(need) > size)
        return Fail(error, "blob shorter than its point and triangle counts need");
    if (need > std::numeric_limits<std::int32_t>::max())
        return Fail(error, "blob larger than 2 GB");

    int offset = 0;
    auto coords = vtkSmartPointer<vtkFloatArray>::New();
    coords->SetNumberOfComponents(3);
    coords->SetNumberOfTuples(points);
    float* xyz = coords->GetPointer(0);
    for (std::int64_t i = 0; i < 3 * static_cast<std::int64_t>(points); ++i) {
        xyz[i] = byteio::GetFloat(blob, offset);
        if (!std::isfinite(xyz[i])) return Fail(error, "a point coordinate is not a number");
    }
    // One stray point makes the crown span far beyond a tooth, and the
    // collision grids built over it grow with the square of that span.
    for (int axis = 0; axis < 3 && points > 0; ++axis) {
        float low = xyz[axis], high = xyz[axis];
        for (std::int64_t i = axis; i < 3 * static_cast<std::int64_t>(points); i += 3) {
            low = std::min(low, xyz[i]);
            high = std::max(high, xyz[i]);
        }
        // A crown reaching from -25 to 20 on an axis spans 45 and is refused, while exactly 40
        // passes. Subtracting as doubles keeps two huge floats of opposite sign from overflowing
        // to infinity.
        if (static_cast<double>(high) - low > kMaxCrownExtent)
            return Fail(error, "the crown spans " + std::to_string(static_cast<double>(high) - low) + " mm along " +
                                   "XYZ"[axis] + ", more than the " + std::to_string(static_cast<int>(kMaxCrownExtent)) +
                                   " mm of any tooth");
    }

    auto connectivity = vtkSmartPointer<vtkIdTypeArray>::New();
    connectivity->SetNumberOfValues(3 * static_cast<vtkIdType>(triangles));
    vtkIdType* ids = connectivity->GetPointer(0);
    for (std::int64_t i = 0; i < 3 * static_cast<std::int64_t>(triangles); ++i) {
        const std::int32_t id = byteio::GetInt(blob, offset);
        // With 4 points the valid ids are 0 to 3; an id equal to the count already points past the
        // array.
        if (id < 0 || id >= points)
            return Fail(error, "triangle " + std::to_string(i / 3) + " uses point id " +
                                   std::to_string(id) + " of " + std::to_string(points) +
                                   " points");
        ids[i] = id;
    }
    auto offsets = vtkSmartPointer<vtkIdTypeArray>::New();
    offsets->SetNumberOfValues(static_cast<vtkIdType>(triangles) + 1);
    // Entry i is where triangle i starts in the id list, and one extra entry closes the last: 2
    // triangles give 0, 3, 6.
    for (vtkIdType i = 0; i <= triangles; ++i) offsets->SetValue(i, 3 * i);

    // The offset has passed all points and ids and stands at the frame. Checking it here, before
    // Initialize, keeps the old mesh whole on a refusal.
    if (!ToothLocalFrame::IsSoundRecord(blob, size, offset))
        return Fail(error, "the tooth frame is not a usable frame (a value that is not a number, or axes "
                           "of no length or in one plane)");

    // Everything checked: now replace the mesh.
    auto pts = vtkSmartPointer<vtkPoints>::New();
    pts->SetData(coords);
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    cells->SetData(offsets, connectivity);
    // Initialize drops the old points, cells and point data, so it must precede the new ones. The
    // colours follow SetPoints because they take their length from the point count.
    Initialize();
    SetPoints(pts);
    SetPolys(cells);
    AddWhiteRgbScalars(this);
    // Counted back from need, not from size, so a buffer with extra bytes at its end still yields
    // the right frame.
    int frameOffset = static_cast<int>(need) - ToothLocalFrame::kByteSize;
    Frame->ReadBytes(blob, size, frameOffset);
    return true;
}

void AddWhiteRgbScalars(vtkDataSet* data) {
    auto rgb = vtkSmartPointer<vtkUnsignedCharArray>::New();
    rgb->SetName("RGB");
    // The component count comes before the tuple count, because the allocation is the product of
    // the two.
    rgb->SetNumberOfComponents(3);
    rgb->SetNumberOfTuples(data->GetNumberOfPoints());
    rgb->FillValue(255);
    data->GetPointData()->SetScalars(rgb);
}
