/*
 * Moves meshes and images between files, VTK objects and flat byte blobs, and adds geometry
 * helpers on VTK data. The loaders check a file's size against its header, let the VTK reader run,
 * then pack the result into a blob; the FromBlob functions check every count, id and size before
 * building VTK objects. Writers and readers share one int offset that moves forward field by
 * field, so both sides must keep the same field order. Points are narrowed to float on the way,
 * and cells are cut to their first three or two ids.
 */
#include "core/CommonMethod.h"

#include "core/ByteIO.h"
#include "core/CheckedValue.h"
#include "platform/text.h"

#include <vtkAbstractTransform.h>
#include <vtkBMPReader.h>
#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCommand.h>
#include <vtkDataArray.h>
#include <vtkFloatArray.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkMath.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPointLocator.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtksys/SystemTools.hxx>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The first `count` ids of a cell; a cell with fewer repeats its last id (an
// empty one gives 0) so that every written cell has the fixed id count.
void FirstIds(vtkIdType npts, const vtkIdType* pts, int count, std::int32_t* out) {
    // With count 3, a cell 4 5 6 7 writes 4 5 6 and a cell 4 5 writes 4 5 5.
    for (int i = 0; i < count; ++i) {
        if (npts == 0)
            out[i] = 0;
        else
            out[i] = static_cast<std::int32_t>(pts[std::min<vtkIdType>(i, npts - 1)]);
    }
}

// Writes exactly idsPerCell ints for each cell, whatever its real length, which is what
// CommonMeshBlobSize counts on. A null array writes nothing, matching the 0 from CellCount.
// idsPerCell may be at most 3, the size of the local array.
void WriteCells(vtkCellArray* cells, int idsPerCell, char* buffer, int& offset) {
    if (cells == nullptr) return;
    auto it = vtk::TakeSmartPointer(cells->NewIterator());
    for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
        vtkIdType npts;
        const vtkIdType* pts;
        it->GetCurrentCell(npts, pts);
        std::int32_t ids[3];
        FirstIds(npts, pts, idsPerCell, ids);
        for (int i = 0; i < idsPerCell; ++i) byteio::PutInt(buffer, offset, ids[i]);
    }
}

// Point i narrowed to float, then moved by the transform when one is given
// (the move itself runs in float).
void FloatPointAt(vtkDataSet* data, vtkIdType i, vtkAbstractTransform* transform, float f[3]) {
    double p[3];
    data->GetPoint(i, p);
    f[0] = static_cast<float>(p[0]);
    f[1] = static_cast<float>(p[1]);
    f[2] = static_cast<float>(p[2]);
    if (transform != nullptr) {
        float moved[3];
        // InternalTransformPoint does not bring the transform up to date, so the caller must have
        // called Update on it first.
        transform->InternalTransformPoint(f, moved);
        std::memcpy(f, moved, 3 * sizeof(float));
    }
}

// Counts a null array as no cells, so the size, the header and the written body agree.
vtkIdType CellCount(vtkCellArray* cells) {
    return cells == nullptr ? 0 : cells->GetNumberOfCells();
}

// Reads `count` cells of `idsPerCell` ids; the ids were checked beforehand.
vtkSmartPointer<vtkCellArray> ReadCells(const char* buffer, int& offset, int count, int idsPerCell) {
    // The caller has already proved that the ids fit the buffer and name existing points; nothing
    // is checked here. idsPerCell may be at most 3.
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    cells->AllocateEstimate(count, idsPerCell);
    vtkIdType ids[3];
    for (int c = 0; c < count; ++c) {
        for (int i = 0; i < idsPerCell; ++i) ids[i] = byteio::GetInt(buffer, offset);
        cells->InsertNextCell(idsPerCell, ids);
    }
    return cells;
}

// Takes offset by value, so the caller's position stays put and the same ids can be read again
// afterwards. The ids must already be known to fit the buffer. With a pointCount of 0 any id
// fails. idCount is 64 bits wide because three ids a triangle can exceed an int.
bool IdsInRange(const char* buffer, int offset, std::int64_t idCount, std::int32_t pointCount) {
    for (std::int64_t i = 0; i < idCount; ++i) {
        const std::int32_t id = byteio::GetInt(buffer, offset);
        if (id < 0 || id >= pointCount) return false;
    }
    return true;
}

// A vtkPointSet can exist without a points object; that case and null data both count as having no
// points.
bool HasPointArray(vtkDataSet* data) {
    if (data == nullptr) return false;
    if (auto* pointSet = vtkPointSet::SafeDownCast(data)) return pointSet->GetPoints() != nullptr;
    return true;  // structured data sets always have their (implicit) points
}

// The reader trusts a binary file's triangle count and allocates for it: the
// count must match the file's size exactly (84 bytes, then 50 a triangle)
// before the file goes to it. The form is told apart as the reader does.
// A file that cannot be opened is no error: it gives the empty mesh.
bool StlFileFits(const char* path, std::string& why) {
    std::FILE* f = std::fopen(path, "rbe");
    if (f == nullptr) return false;
    struct stat st;
    // The size is only meaningful for a regular file, so pipes, devices and directories are turned
    // away before anything is read from them.
    const bool regular = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    unsigned char head[84];
    const std::size_t got = regular ? std::fread(head, 1, sizeof head, f) : 0;
    std::fclose(f);
    if (!regular) {
        why = "it is not a plain file";
        return false;
    }
    // The text form has no triangle count to compare with the size, so it passes without the
    // checks below.
    if (vtksys::SystemTools::DetectFileType(path) == vtksys::SystemTools::FileTypeText) return true;
    if (got < sizeof head) {
        why = "it is shorter than the 84-byte header of a binary STL file";
        return false;
    }
    // Copied with memcpy because byte 80 of a char array need not be aligned for a 32-bit read.
    std::uint32_t count;
    std::memcpy(&count, head + 80, 4);
    // The 50ull makes the product 64 bits wide, so even the largest 32-bit count cannot wrap. Two
    // triangles need 84 + 100 = 184 bytes.
    const std::uint64_t need = 84 + 50ull * count;
    if (need != static_cast<std::uint64_t>(st.st_size)) {
        why = "its header claims " + std::to_string(count) + " triangles (" + std::to_string(need) +
              " bytes), but the file holds " + std::to_string(st.st_size) + " bytes";
        return false;
    }
    return true;
}

// Notes that a reader reported an error (a reader that fails part-way may
// still deliver what it read so far).
class ErrorFlag : public vtkCommand {
public:
    // Hands out the object with a reference count of one, which vtkNew takes over and releases.
    static ErrorFlag* New() { return new ErrorFlag; }
    void Execute(vtkObject*, unsigned long, void*) override { raised = true; }
    bool raised = false;
};

// The reader allocates the image its header claims and reads the rows one by
// one: the rows must lie within the file before it is given the file.
// Header: "BM", size, reserved, pixel offset (14 bytes), then the info
// block: its size, width and height (16 bits each in the 12-byte OS/2 form,
// else 32), planes, bits per pixel; an 8-bit image's colours follow it.
bool BmpFileFits(const char* path) {
    std::FILE* f = std::fopen(path, "rbe");
    if (f == nullptr) return false;
    struct stat st;
    unsigned char h[30] = {};
    const bool regular = ::fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    const std::size_t got = regular ? std::fread(h, 1, sizeof h, f) : 0;
    std::fclose(f);
    // 26 bytes are the 14-byte file header plus the 12-byte info block, enough for each field of
    // the short form.
    if (got < 26 || h[0] != 'B' || h[1] != 'M') return false;
    auto u16 = [&h](int at) { return static_cast<std::int64_t>(h[at] | (h[at + 1] << 8)); };
    auto u32 = [&h](int at) {
        // The top byte is widened to unsigned before the shift, since a value of 128 or more
        // shifted by 24 would not fit an int.
        return static_cast<std::uint32_t>(h[at] | (h[at + 1] << 8) | (h[at + 2] << 16) |
                                          (static_cast<std::uint32_t>(h[at + 3]) << 24));
    };
    const std::int64_t offset = u32(10);
    const std::uint32_t info = u32(14);
    if (info != 12 && info != 40) return false;  // the only forms the reader knows
    std::int64_t width, height, depth;
    if (info == 12) {
        width = u16(18);
        height = u16(20);
        depth = u16(24);
    } else {
        // In the 40-byte form the bits per pixel lie in bytes 28 and 29, past the 26 bytes checked
        // above.
        if (got < 30) return false;
        width = static_cast<std::int32_t>(u32(18));
        height = static_cast<std::int32_t>(u32(22));
        depth = u16(28);
    }
    // A negative height is allowed, as it marks rows stored from top to bottom; only zero is
    // refused.
    if (width <= 0 || height == 0 || (depth != 8 && depth != 24)) return false;
    // The reader takes 256 colours after the info block of an 8-bit image;
    // the pixels start after them.
    const std::int64_t palette = depth == 8 ? 256 * (info == 40 ? 4 : 3) : 0;
    // The pixels may not start inside the headers or colours. For an 8-bit image with the 40-byte
    // block the least offset is 14 + 40 + 1024 = 1078.
    if (offset < 14 + info + palette) return false;
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3)
    // / 4 * 4 gives 16. With a width of at least 1 the result is at least 4, so the division below
    // never meets zero.
    const std::int64_t row = (width * depth / 8 + 3) / 4 * 4;
    // The height was widened to 64 bits, so even the lowest 32-bit value can be negated.
    const std::int64_t rows = height < 0 ? -height : height;
    // Dividing the remaining bytes by the row size avoids the product rows * row, which could
    // overflow for a false header. The first test keeps the difference from going negative.
    return offset <= st.st_size && rows <= (st.st_size - offset) / row;
}

// Stops at the first coordinate that is NaN or infinite. A null mesh or one without points passes.
bool AllPointsFinite(vtkPolyData* mesh) {
    vtkPoints* pts = mesh ? mesh->GetPoints() : nullptr;
    if (pts == nullptr) return true;
    for (vtkIdType i = 0; i < pts->GetNumberOfPoints(); ++i) {
        double p[3];
        pts->GetPoint(i, p);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
    }
    return true;
}

}  // namespace

// A file that is refused or fails to load leaves the empty mesh in place, so the result is still a
// valid blob of three zero counts, 12 bytes long. The reason goes to error when given. A null path
// or a file that cannot be opened gives the same blob with error left empty, so an empty error
// does not prove that a mesh was read.
std::vector<char> CommonLoadStl(const char* path, std::string* error) {
    if (error) error->clear();
    vtkSmartPointer<vtkPolyData> mesh = vtkSmartPointer<vtkPolyData>::New();
    std::string why;
    if (path != nullptr && StlFileFits(path, why)) {
        vtkNew<vtkSTLReader> reader;
        vtkNew<ErrorFlag> failed;
        reader->AddObserver(vtkCommand::ErrorEvent, failed);
        reader->SetFileName(path);
        reader->Modified();
        reader->Update();
        if (failed->raised || reader->GetErrorCode() != 0) why = "the STL reader cannot read it";
        else if (!AllPointsFinite(reader->GetOutput())) why = "a coordinate is not a finite number";
        else mesh = reader->GetOutput();
    }
    if (!why.empty() && error) *error = why;
    // The blob is allocated once at its exact size. A mesh too large for int offsets gives -1, and
    // then the returned vector has no bytes at all, not even the header.
    const int size = CommonMeshBlobSize(mesh);
    if (size < 0) return {};
    std::vector<char> blob(static_cast<std::size_t>(size));
    int offset = 0;
    CommonMeshToBlob(nullptr, blob.data(), offset, mesh);
    return blob;
}

// Blob layout: components, pixel count and three dimensions as ints, three spacings as floats (32
// bytes together), then three bytes a pixel. CommonImageFromBlob reads the same order. Each
// failure returns an empty vector.
std::vector<char> CommonLoadBmp(const char* path) {
    vtkNew<vtkBMPReader> reader;
    // A file the reader cannot open would come out as a 1 x 1 x 1 image of
    // garbage, and a damaged one as an image of what its header claims: both
    // count as an empty image.
    if (path == nullptr || !reader->CanReadFile(path) || !BmpFileFits(path)) return {};
    vtkNew<ErrorFlag> failed;
    reader->AddObserver(vtkCommand::ErrorEvent, failed);
    reader->SetFileName(path);
    reader->Update();
    if (failed->raised) return {};
    vtkImageData* image = reader->GetOutput();
    double spacing[3];
    int dims[3];
    image->GetSpacing(spacing);
    image->GetDimensions(dims);
    vtkDataArray* scalars = image->GetPointData()->GetScalars();
    if (dims[0] == 0 || dims[1] == 0 || dims[2] == 0 || scalars == nullptr) return {};
    const int components = scalars->GetNumberOfComponents();
    const int pixels = static_cast<int>(scalars->GetNumberOfTuples());
    // Three bytes per pixel are written whatever the component count.
    std::vector<char> blob(32 + 3 * static_cast<std::size_t>(pixels));
    int offset = 0;
    byteio::PutInt(blob.data(), offset, components);
    byteio::PutInt(blob.data(), offset, pixels);
    for (int d : dims) byteio::PutInt(blob.data(), offset, d);
    for (double s : spacing) byteio::PutFloat(blob.data(), offset, static_cast<float>(s));
    for (int i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) {
            // Components the image lacks are written as zero and a fourth one is dropped, so a
            // pixel always takes three bytes.
            const float v = c < components ? static_cast<float>(scalars->GetComponent(i, c)) : 0.0f;
            // Truncation toward zero, keeping the low 8 bits.
            blob[offset++] = static_cast<char>(static_cast<unsigned char>(static_cast<int>(v) & 0xff));
        }
    }
    return blob;
}

// Must match what CommonMeshToBlob writes: three counts, then 12 bytes a point, 12 a triangle and
// 8 a line. Three points and one triangle give 12 + 36 + 12 = 60. The sum runs in 64 bits, and -1
// reports a size beyond the int range. The mesh must not be null.
int CommonMeshBlobSize(vtkPolyData* mesh) {
    const std::int64_t size = 12 + 12 * static_cast<std::int64_t>(mesh->GetNumberOfPoints()) +
                              12 * static_cast<std::int64_t>(CellCount(mesh->GetPolys())) +
                              8 * static_cast<std::int64_t>(CellCount(mesh->GetLines()));
    return size > INT_MAX ? -1 : static_cast<int>(size);
}

// The buffer needs room for CommonMeshBlobSize bytes from offset on, and nothing here checks it.
// Offset ends just past the last cell, so more data can follow. Polygons keep only their first
// three ids and lines their first two; vertex cells and strips are not written.
void CommonMeshToBlob(vtkAbstractTransform* transform, char* buffer, int& offset, vtkPolyData* mesh) {
    const vtkIdType pointCount = mesh->GetNumberOfPoints();
    byteio::PutInt(buffer, offset, static_cast<std::int32_t>(pointCount));
    byteio::PutInt(buffer, offset, static_cast<std::int32_t>(CellCount(mesh->GetPolys())));
    byteio::PutInt(buffer, offset, static_cast<std::int32_t>(CellCount(mesh->GetLines())));
    for (vtkIdType i = 0; i < pointCount; ++i) {
        float f[3];
        FloatPointAt(mesh, i, transform, f);
        for (float v : f) byteio::PutFloat(buffer, offset, v);
    }
    WriteCells(mesh->GetPolys(), 3, buffer, offset);
    WriteCells(mesh->GetLines(), 2, buffer, offset);
}

// Each check runs before the mesh or offset is touched, so false leaves both as they were. On
// success offset moves past the blob. A zero count skips the matching Set call, so a mesh that
// already holds such an array keeps it; pass an empty mesh to get just the blob's content.
bool CommonMeshFromBlobInto(const char* buffer, std::size_t size, int& offset, vtkPolyData* mesh) {
    if (buffer == nullptr || mesh == nullptr || !byteio::Fits(size, offset, 12)) return false;
    int pos = offset;
    const std::int32_t points = byteio::GetInt(buffer, pos);
    const std::int32_t triangles = byteio::GetInt(buffer, pos);
    const std::int32_t lines = byteio::GetInt(buffer, pos);
    if (points < 0 || triangles < 0 || lines < 0) return false;
    // The counts are known to be non-negative here, so the casts keep their values, and 64 bits
    // hold the largest possible sum.
    const std::uint64_t body = 12ull * static_cast<std::uint64_t>(points) +
                               12ull * static_cast<std::uint64_t>(triangles) +
                               8ull * static_cast<std::uint64_t>(lines);
    if (!byteio::Fits(size, pos, body)) return false;
    // Offsets are ints: the whole blob must end within their range.
    if (static_cast<std::uint64_t>(pos) + body > static_cast<std::uint64_t>(INT_MAX)) return false;
    // This int arithmetic cannot overflow only because the whole body was shown above to end
    // within INT_MAX; keep it after that test.
    const int cellStart = pos + 12 * points;
    if (!IdsInRange(buffer, cellStart, 3ll * triangles + 2ll * lines, points)) return false;
    // Reads through its own copy of the position, so pos still stands at the first coordinate for
    // the loop that fills the points.
    for (int i = 0, at = pos; i < 3 * points; ++i)
        if (!checked::Coordinate(byteio::GetFloat(buffer, at))) return false;

    if (points > 0) {
        vtkNew<vtkPoints> pts;
        pts->SetDataTypeToFloat();
        pts->SetNumberOfPoints(points);
        for (int i = 0; i < points; ++i) {
            float p[3];
            for (float& v : p) v = byteio::GetFloat(buffer, pos);
            pts->SetPoint(i, p);
        }
        mesh->SetPoints(pts);
    }
    if (triangles > 0) mesh->SetPolys(ReadCells(buffer, pos, triangles, 3));
    if (lines > 0) mesh->SetLines(ReadCells(buffer, pos, lines, 2));
    offset = pos;
    return true;
}

// A blob with all counts zero gives an empty mesh; null means only that the blob was refused.
vtkSmartPointer<vtkPolyData> CommonMeshFromBlob(const char* blob, std::size_t size) {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    int offset = 0;
    if (!CommonMeshFromBlobInto(blob, size, offset, mesh)) return nullptr;
    return mesh;
}

vtkSmartPointer<vtkImageData> CommonImageFromBlob(const char* blob, std::size_t size) {
    if (blob == nullptr || size < 32) return nullptr;
    int offset = 0;
    const std::int32_t components = byteio::GetInt(blob, offset);
    const std::int32_t pixels = byteio::GetInt(blob, offset);
    int dims[3];
    for (int& d : dims) d = byteio::GetInt(blob, offset);
    double spacing[3];
    for (double& s : spacing) s = static_cast<double>(byteio::GetFloat(blob, offset));
    if (components < 1 || components > 4 || pixels < 0) return nullptr;
    // Testing the product after each factor keeps it below 2^31, so the next multiplication fits
    // 64 bits. Dimensions 4, 3, 1 with 12 pixels run through 4, 12, 12 and pass.
    std::uint64_t expected = 1;
    for (int d : dims) {
        if (d < 0) return nullptr;
        expected *= static_cast<std::uint64_t>(d);
        if (expected > static_cast<std::uint64_t>(pixels)) return nullptr;
    }
    if (expected != static_cast<std::uint64_t>(pixels)) return nullptr;
    if (!byteio::Fits(size, offset, 3ull * static_cast<std::uint64_t>(pixels))) return nullptr;
    // Offsets are ints: the pixels must end within their range.
    if (32ull + 3ull * static_cast<std::uint64_t>(pixels) > static_cast<std::uint64_t>(INT_MAX)) return nullptr;

    auto image = vtkSmartPointer<vtkImageData>::New();
    // The dimensions must be set before AllocateScalars, which takes the size of the pixel array
    // from them.
    image->SetDimensions(dims);
    image->SetSpacing(spacing);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, components);
    // Three bytes a pixel in the blob; an image of fewer components keeps
    // the first ones, a fourth component is zero. Copied straight into the
    // scalars: a start loads images of the screen's size.
    auto* out = static_cast<unsigned char*>(image->GetScalarPointer());
    const auto* in = reinterpret_cast<const unsigned char*>(blob) + offset;
    // The input always advances three bytes a pixel while the output advances by the component
    // count: with one component, the second and third byte of each pixel are skipped.
    const int kept = std::min(components, 3);
    for (int i = 0; i < pixels; ++i, in += 3, out += components) {
        for (int c = 0; c < kept; ++c) out[c] = in[c];
        if (components == 4) out[3] = 0;
    }
    return image;
}

// Differences and squares are taken in double, so rounding to float happens once, at the end.
float CommonPointDistance(const float a[3], const float b[3]) {
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
    }
    return static_cast<float>(std::sqrt(sum));
}

// Replaces the contents of points. Point i keeps index i, so cell ids of the source stay valid for
// the copy. The float type is set before the size, so that the storage is allocated as float.
void CommonCopyFloatPoints(vtkDataSet* data, vtkAbstractTransform* transform, vtkPoints* points) {
    const vtkIdType pointCount = data->GetNumberOfPoints();
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(pointCount);
    for (vtkIdType i = 0; i < pointCount; ++i) {
        float f[3];
        FloatPointAt(data, i, transform, f);
        points->SetPoint(i, f);
    }
}

// A cellKind of 3 builds triangles and 2 builds lines; any other value copies the points alone. A
// null transform copies them unmoved. Points used by no cell are copied too, so ids need no
// renumbering. Null data, or a point set without points, returns null.
vtkSmartPointer<vtkPolyData> CommonTransformDataSet(vtkAbstractTransform* transform, vtkDataSet* data,
                                                    int cellKind, bool reverse) {
    if (!HasPointArray(data)) return nullptr;
    auto result = vtkSmartPointer<vtkPolyData>::New();
    if (data->GetNumberOfPoints() > 0) {
        vtkNew<vtkPoints> points;
        CommonCopyFloatPoints(data, transform, points);
        result->SetPoints(points);
    }
    const vtkIdType cellCount = data->GetNumberOfCells();
    if (cellCount > 0 && (cellKind == 3 || cellKind == 2)) {
        vtkNew<vtkCellArray> cells;
        cells->AllocateEstimate(cellCount, 3);
        vtkNew<vtkIdList> ids;
        for (vtkIdType c = 0; c < cellCount; ++c) {
            data->GetCellPoints(c, ids);
            if (ids->GetNumberOfIds() < cellKind) continue;  // too few points for the cell kind
            vtkIdType out[3];
            if (cellKind == 3) {
                // Swapping the outer ids turns the winding, and with it the side the normal points
                // to: 4 7 9 becomes 9 7 4. Lines ignore the flag.
                out[0] = ids->GetId(reverse ? 2 : 0);
                out[1] = ids->GetId(1);
                out[2] = ids->GetId(reverse ? 0 : 2);
            } else {
                out[0] = ids->GetId(0);
                out[1] = ids->GetId(1);
            }
            cells->InsertNextCell(cellKind, out);
        }
        if (cellKind == 3)
            result->SetPolys(cells);
        else
            result->SetLines(cells);
    }
    return result;
}

vtkSmartPointer<vtkPolyData> CommonTransformByMatrix(vtkMatrix4x4* matrix, vtkDataSet* data) {
    vtkNew<vtkTransform> transform;
    transform->SetMatrix(matrix);
    // Needed before the points are moved, because FloatPointAt calls a function that does not
    // update the transform itself.
    transform->Update();
    return CommonTransformDataSet(transform, data, 3, false);
}

// Builds the rigid motion that carries p1 to p2 and turns direction d1 onto d2. The directions may
// have any length except zero.
vtkSmartPointer<vtkTransform> CommonAlignTransform(const float p1[3], const float d1[3], const float p2[3],
                                                   const float d2[3]) {
    Vector3f u(d1);
    Vector3f v(d2);
    u.Normalize();
    v.Normalize();
    Vector3f axis = Vector3f::Cross(u, v);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos would give
    // NaN.
    const float dot = std::clamp(u.Dot(v), -1.0f, 1.0f);
    double angle = std::acos(static_cast<double>(dot));

    auto transform = vtkSmartPointer<vtkTransform>::New();
    // With PostMultiply the steps act in the order written: p1 to the origin, the turn, then the
    // origin to p2. The default order would reverse them.
    transform->PostMultiply();
    transform->Translate(-p1[0], -p1[1], -p1[2]);
    // The cross product's length is the sine of the angle; near zero it gives no usable axis.
    // Directions x and y give the axis (0, 0, 1) and 90 degrees. Directions that already agree
    // fall through both branches and get no turn.
    if (axis.Length() > 1e-6f) {
        axis.Normalize();
        transform->RotateWXYZ(vtkMath::DegreesFromRadians(angle), axis.x, axis.y, axis.z);
    } else if (dot < 0.0f) {
        // Opposite directions: a half turn about any axis perpendicular to d1;
        // the coordinate axis least aligned with d1 gives a well-conditioned one.
        Vector3f other(1, 0, 0);
        if (std::fabs(u.y) < std::fabs(u.x) && std::fabs(u.y) <= std::fabs(u.z))
            other.Set(0, 1, 0);
        else if (std::fabs(u.z) < std::fabs(u.x) && std::fabs(u.z) < std::fabs(u.y))
            other.Set(0, 0, 1);
        // For u = (1, 0, 0) the tests pick (0, 1, 0), and the cross product gives the axis (0, 0,
        // 1).
        Vector3f perpendicular = Vector3f::Cross(u, other);
        perpendicular.Normalize();
        transform->RotateWXYZ(180.0, perpendicular.x, perpendicular.y, perpendicular.z);
    }
    transform->Translate(p2[0], p2[1], p2[2]);
    transform->Update();
    return transform;
}

// Walks along connected lines from first through second, adding up segment lengths. limitAndLength
// brings in the limit, with -1 for none, and takes out the length walked; last and beforeLast
// receive the final two points. Ids out of range give length 0 and the two input ids. The mesh's
// links must have been built with BuildLinks, since GetPointCells reads them.
void CommonMeshPathLength(vtkPolyData* lines, int first, int second, float& limitAndLength,
                          int& last, int& beforeLast) {
    const vtkIdType pointCount = lines->GetNumberOfPoints();
    last = second;
    beforeLast = first;
    if (first < 0 || second < 0 || first >= pointCount || second >= pointCount) {
        limitAndLength = 0.0f;
        return;
    }
    auto pointOf = [&](int id, float out[3]) {
        double p[3];
        lines->GetPoint(id, p);
        for (int i = 0; i < 3; ++i) out[i] = static_cast<float>(p[i]);
    };
    const bool unlimited = limitAndLength == -1.0f;
    float a[3], b[3];
    pointOf(first, a);
    pointOf(second, b);
    // The step from first to second counts even when it alone exceeds the limit, and the two need
    // not share a cell.
    float length = CommonPointDistance(a, b);
    int prev = first;
    int cur = second;
    std::vector<int> visited(static_cast<std::size_t>(pointCount), 0);
    visited[first] = 1;
    visited[second] = 1;

    // The limit is tested before each step, so the walk ends on the first point beyond it. With
    // points 1 apart and a limit of 2.5 the length runs 1, 2, 3 and 3 is returned.
    while (unlimited || !(length > limitAndLength)) {
        vtkIdType cellCount;
        vtkIdType* cellIds;
        lines->GetPointCells(cur, cellCount, cellIds);
        int next = -1;
        // Looks at no more than two cells and two points in each, so at a branch the first cell
        // with an unvisited point decides. The visited marks stop the walk from turning back or
        // circling: a closed unit square gives 3, without its closing side.
        for (vtkIdType c = 0; c < std::min<vtkIdType>(cellCount, 2) && next < 0; ++c) {
            vtkIdType npts;
            const vtkIdType* pts;
            lines->GetCellPoints(cellIds[c], npts, pts);
            for (vtkIdType k = 0; k < std::min<vtkIdType>(npts, 2); ++k) {
                if (!visited[pts[k]]) {
                    next = static_cast<int>(pts[k]);
                    break;
                }
            }
        }
        if (next < 0) break;
        prev = cur;
        cur = next;
        visited[cur] = 1;
        pointOf(prev, a);
        pointOf(cur, b);
        length += CommonPointDistance(a, b);
    }
    last = cur;
    beforeLast = prev;
    limitAndLength = length;
}

// Takes the first three points of the cell, narrowed to float. ids may be null when the point
// numbers are not wanted. With fewer than three points it returns false and leaves the outputs
// untouched. The caller must pass a valid cellId.
bool CommonGetTriangle(vtkDataSet* data, int cellId, Vector3f& a, Vector3f& b, Vector3f& c,
                       int ids[3]) {
    vtkNew<vtkIdList> cellPoints;
    data->GetCellPoints(cellId, cellPoints);
    if (cellPoints->GetNumberOfIds() < 3) return false;
    Vector3f* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
        const vtkIdType id = cellPoints->GetId(i);
        if (ids != nullptr) ids[i] = static_cast<int>(id);
        double p[3];
        data->GetPoint(id, p);
        corners[i]->SetFromDoubles(p[0], p[1], p[2]);
    }
    return true;
}

// Moves each point along its normal by a fixed distance and keeps the point order, so the
// triangles can reuse the mesh's ids. The input mesh is not changed.
vtkSmartPointer<vtkPolyData> CommonOffsetAlongNormals(vtkPolyData* mesh, float factor) {
    if (mesh == nullptr || mesh->GetPoints() == nullptr) return nullptr;
    vtkNew<vtkPolyDataNormals> normalsFilter;
    normalsFilter->SetInputData(mesh);
    normalsFilter->ComputePointNormalsOn();
    normalsFilter->ComputeCellNormalsOff();
    normalsFilter->Update();
    vtkDataArray* normals = normalsFilter->GetOutput()->GetPointData()->GetNormals();

    auto result = vtkSmartPointer<vtkPolyData>::New();
    const vtkIdType pointCount = mesh->GetNumberOfPoints();
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(pointCount);
    // The factor counts from 1 and gives a distance in mesh units, not a scale: 1 leaves the
    // points in place, 1.2 moves them 0.2 along the normal and 0.8 moves them 0.2 against it.
    const double shift = static_cast<double>(factor) - 1.0;
    for (vtkIdType i = 0; i < pointCount; ++i) {
        double p[3];
        mesh->GetPoint(i, p);
        // A point with no normal, or with one of zero length, is copied at its old place so that
        // the ids still match.
        if (normals != nullptr && i < normals->GetNumberOfTuples()) {
            double n[3];
            normals->GetTuple(i, n);
            // Normals are stored as floats: narrow, widen, then normalise.
            Vector3d dir(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]));
            if (dir.Length() > 0.0) {
                dir.Normalize();
                for (int k = 0; k < 3; ++k) p[k] += dir[k] * shift;
            }
        }
        points->SetPoint(i, static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]));
    }
    result->SetPoints(points);
    // Used here only to reduce the polygons to triangles; its copy of the points is dropped. The
    // cell array outlives it because result holds its own reference.
    vtkSmartPointer<vtkPolyData> triangles = CommonTransformDataSet(nullptr, mesh, 3, false);
    if (triangles != nullptr) result->SetPolys(triangles->GetPolys());
    return result;
}

// Appends to parts without clearing it, so earlier entries stay.
void CommonSplitString(const std::string& text, const std::string& separator,
                       std::vector<std::string>& parts, bool skipEmpty) {
    if (skipEmpty && separator.size() == 1) {
        for (std::string& part : text::SplitNonEmpty(text, separator)) parts.push_back(std::move(part));
        return;
    }
    if (separator.empty()) {  // nothing to split at
        if (!(skipEmpty && text.empty())) parts.push_back(text);
        return;
    }
    std::string s = text;
    // Closing the text with a separator lets the loop treat the last part like the others. With a
    // comma, "a,,b" gives "a", "" and "b", while "a,b," gives no empty part at the end.
    if (s.empty() || s.back() != separator.back()) s += separator;
    for (;;) {
        const std::size_t at = s.find(separator);
        if (at == std::string::npos) break;
        std::string part = s.substr(0, at);
        if (!(skipEmpty && part.empty())) parts.push_back(part);
        s = s.substr(at + 1);
    }
}

// Rebuilds the triangles on a shared set of points, so corners that lie close together get one id.
// Only points used by a triangle are carried over, and they are numbered in order of first use.
// Null data gives an empty mesh, not null.
vtkSmartPointer<vtkPolyData> CommonMergePoints(vtkDataSet* data) {
    auto result = vtkSmartPointer<vtkPolyData>::New();
    if (data == nullptr) return result;
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->Allocate(std::max<vtkIdType>(data->GetNumberOfPoints(), 1), 500);
    vtkNew<vtkPointLocator> locator;
    // An absolute distance in the data's units. It must be set before InitPointInsertion, which
    // works out its search range from it.
    locator->SetTolerance(0.06);
    double bounds[6];
    data->GetBounds(bounds);
    locator->InitPointInsertion(points, bounds, data->GetNumberOfPoints());
    vtkNew<vtkCellArray> cells;
    cells->AllocateEstimate(data->GetNumberOfCells(), 3);
    vtkNew<vtkIdList> ids;
    for (vtkIdType c = 0; c < data->GetNumberOfCells(); ++c) {
        data->GetCellPoints(c, ids);
        if (ids->GetNumberOfIds() < 3) continue;
        vtkIdType merged[3];
        for (int k = 0; k < 3; ++k) {
            double p[3];
            data->GetPoint(ids->GetId(k), p);
            // Gives the id of a point already inserted within the tolerance, or appends this one
            // to points. The first point inserted keeps its position; nothing is averaged.
            locator->InsertUniquePoint(p, merged[k]);
        }
        // A triangle is kept even when some of its corners merged, so a cell can hold the same id
        // more than once.
        cells->InsertNextCell(3, merged);
    }
    result->SetPoints(points);
    result->SetPolys(cells);
    return result;
}
