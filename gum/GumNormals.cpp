#include "gum/GumNormals.h"

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkCellData.h>
#include <vtkFloatArray.h>
#include <vtkIdTypeArray.h>
#include <vtkMath.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkPolygon.h>
#include <vtkTriangle.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gum {

namespace {

constexpr double kFeatureAngleDeg = 30.0;  // the filter's default

vtkSmartPointer<vtkPolyData> ThroughTheFilter(vtkPolyData* mesh) {
    vtkNew<vtkPolyDataNormals> normals;
    normals->SetInputData(mesh);
    normals->ConsistencyOff();
    normals->Update();
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->ShallowCopy(normals->GetOutput());
    return out;
}

// The cells around each point, in cell order.
struct Links {
    std::vector<vtkIdType> start, cells;
    Links(vtkIdType points, const std::vector<vtkIdType>& offsets, const std::vector<vtkIdType>& ids) {
        start.assign(static_cast<std::size_t>(points) + 1, 0);
        for (vtkIdType id : ids) ++start[static_cast<std::size_t>(id) + 1];
        std::partial_sum(start.begin(), start.end(), start.begin());
        cells.resize(ids.size());
        std::vector<vtkIdType> next(start.begin(), start.end() - 1);
        for (std::size_t c = 0; c + 1 < offsets.size(); ++c)
            for (vtkIdType k = offsets[c]; k < offsets[c + 1]; ++k)
                cells[static_cast<std::size_t>(next[static_cast<std::size_t>(ids[static_cast<std::size_t>(k)])]++)] =
                    static_cast<vtkIdType>(c);
    }
    const vtkIdType* Begin(vtkIdType p) const { return cells.data() + start[static_cast<std::size_t>(p)]; }
    const vtkIdType* End(vtkIdType p) const { return cells.data() + start[static_cast<std::size_t>(p) + 1]; }
};

// The points' normals, zeroed for the cells' normals to be summed into.
vtkSmartPointer<vtkFloatArray> ZeroedNormals(vtkIdType points) {
    auto normals = vtkSmartPointer<vtkFloatArray>::New();
    normals->SetName("Normals");
    normals->SetNumberOfComponents(3);
    normals->SetNumberOfTuples(points);
    std::fill_n(normals->GetPointer(0), 3 * points, 0.0f);
    return normals;
}

// The polygons' offsets and point ids: the cell array's own, taken as they
// are where it stores them as vtkIdType.
void ReadPolys(vtkCellArray* polys, vtkIdType numPolys, std::vector<vtkIdType>& offsets,
               std::vector<vtkIdType>& ids) {
    if (polys->IsStorage64Bit() && std::is_same_v<vtkTypeInt64, vtkIdType>) {
        const auto* o = reinterpret_cast<const vtkIdType*>(polys->GetOffsetsArray64()->GetPointer(0));
        const auto* c = reinterpret_cast<const vtkIdType*>(polys->GetConnectivityArray64()->GetPointer(0));
        offsets.assign(o, o + numPolys + 1);
        ids.assign(c, c + polys->GetNumberOfConnectivityIds());
        return;
    }
    offsets.reserve(static_cast<std::size_t>(numPolys) + 1);
    ids.reserve(static_cast<std::size_t>(polys->GetNumberOfConnectivityIds()));
    offsets.push_back(0);
    auto it = vtk::TakeSmartPointer(polys->NewIterator());
    for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
        vtkIdType n;
        const vtkIdType* pts;
        it->GetCurrentCell(n, pts);
        ids.insert(ids.end(), pts, pts + n);
        offsets.push_back(static_cast<vtkIdType>(ids.size()));
    }
}

// Each polygon's own normal, kept in float as the filter keeps it.
// Triangles of float points (xyz) are read straight from the array: the same
// doubles and the same sums as through the points' accessors.
std::vector<float> PolyNormals(vtkPoints* points, const float* xyz, const std::vector<vtkIdType>& offsets,
                               const std::vector<vtkIdType>& ids) {
    const vtkIdType numPolys = static_cast<vtkIdType>(offsets.size()) - 1;
    std::vector<float> cellNormals(3 * static_cast<std::size_t>(numPolys));
    for (vtkIdType c = 0; c < numPolys; ++c) {
        double n[3];
        const vtkIdType* pts = ids.data() + offsets[c];
        if (xyz && offsets[c + 1] - offsets[c] == 3) {
            double v[3][3];
            for (int i = 0; i < 3; ++i)
                for (int k = 0; k < 3; ++k) v[i][k] = xyz[3 * pts[i] + k];
            vtkTriangle::ComputeNormal(v[0], v[1], v[2], n);
        } else {
            vtkPolygon::ComputeNormal(points, static_cast<int>(offsets[c + 1] - offsets[c]), pts, n);
        }
        for (int k = 0; k < 3; ++k) cellNormals[3 * c + k] = static_cast<float>(n[k]);
    }
    return cellNormals;
}

// Whether two cells bend less than the feature angle.
struct SmoothCells {
    const std::vector<float>& normals;
    double cosAngle = std::cos(vtkMath::RadiansFromDegrees(kFeatureAngleDeg));
    bool operator()(vtkIdType i, vtkIdType j) const {
        const float* a = normals.data() + 3 * i;
        const float* b = normals.data() + 3 * j;
        const double u[3] = {a[0], a[1], a[2]}, w[3] = {b[0], b[1], b[2]};
        return vtkMath::Dot(u, w) > cosAngle;
    }
};

// Around every point, the cells joined across edges that are not sharp make
// a region; each region after the first gets its own copy of the point,
// numbered after those made so far. map: per point of the output, the input
// point it copies; newIds: the cells' ids with the copies put in.
class RegionWalk {
public:
    RegionWalk(vtkIdType numPts, const std::vector<vtkIdType>& offsets, const std::vector<vtkIdType>& ids,
               const std::vector<float>& cellNormals)
        : map(static_cast<std::size_t>(numPts)), newIds(ids), offsets_(offsets), ids_(ids),
          smooth_{cellNormals}, links_(numPts, offsets, ids), visited_(offsets.size() - 1, -1) {
        std::iota(map.begin(), map.end(), vtkIdType(0));
        // The walk reads the cells as they came; the copies go into newIds.
        for (vtkIdType p = 0; p < numPts; ++p) SplitAround(p);
    }

    std::vector<vtkIdType> map, newIds;

private:
    const std::vector<vtkIdType>& offsets_;
    const std::vector<vtkIdType>& ids_;
    const SmoothCells smooth_;
    const Links links_;
    std::vector<int> visited_;

    vtkIdType SpotOf(vtkIdType c, vtkIdType p) const {
        vtkIdType spot = offsets_[c];
        while (spot < offsets_[c + 1] && ids_[spot] != p) ++spot;
        return spot;
    }
    // The one other cell around p that also holds q, or -1 (none, or more).
    // Both points' cells are in cell order: one pass over the two lists
    // finds those around both (a cell holding p twice counts twice).
    vtkIdType EdgeNeighbour(vtkIdType cell, vtkIdType p, vtkIdType q) const {
        vtkIdType found = -1;
        int count = 0;
        const vtkIdType *b = links_.Begin(q), *e = links_.End(q);
        for (const vtkIdType* c = links_.Begin(p); c != links_.End(p); ++c) {
            while (b != e && *b < *c) ++b;
            if (b == e) break;
            if (*c == cell || *b != *c) continue;
            found = *c;
            ++count;
        }
        return count == 1 ? found : -1;
    }
    // The points beside p in the cell, in the order the walk takes them.
    void BesideIn(vtkIdType cell, vtkIdType p, vtkIdType (&beside)[2]) const {
        const vtkIdType first = offsets_[cell], count = offsets_[cell + 1] - first;
        const vtkIdType spot = SpotOf(cell, p) - first;
        if (spot == 0) {
            beside[0] = ids_[first + 1];
            beside[1] = ids_[first + count - 1];
        } else if (spot == count - 1) {
            beside[0] = ids_[first + spot - 1];
            beside[1] = ids_[first];
        } else {
            beside[0] = ids_[first + spot + 1];
            beside[1] = ids_[first + spot - 1];
        }
    }
    // From `cell`, across its edge from p to nei, on round p while the cells
    // bend less than the feature angle, marking them as `region`.
    void Walk(vtkIdType cell, vtkIdType p, vtkIdType nei, int region) {
        while (cell >= 0) {
            const vtkIdType next = EdgeNeighbour(cell, p, nei);
            if (next < 0 || visited_[next] >= 0 || !smooth_(cell, next)) break;
            visited_[next] = region;
            cell = next;
            vtkIdType beside[2];
            BesideIn(cell, p, beside);
            nei = beside[0] != nei ? beside[0] : beside[1];
        }
    }
    void SplitAround(vtkIdType p) {
        const vtkIdType* cells = links_.Begin(p);
        const vtkIdType ncells = links_.End(p) - cells;
        if (ncells <= 1) return;
        for (vtkIdType i = 0; i < ncells; ++i) visited_[cells[i]] = -1;
        int regions = 0;
        for (vtkIdType j = 0; j < ncells; ++j) {
            if (visited_[cells[j]] >= 0) continue;
            visited_[cells[j]] = regions;
            vtkIdType beside[2];
            BesideIn(cells[j], p, beside);
            for (vtkIdType nei : beside) Walk(cells[j], p, nei, regions);
            ++regions;
        }
        if (regions <= 1) return;
        const vtkIdType last = static_cast<vtkIdType>(map.size());
        map.resize(static_cast<std::size_t>(last + regions - 1));
        for (vtkIdType j = 0; j < ncells; ++j) {
            const int region = visited_[cells[j]];
            if (region <= 0) continue;
            const vtkIdType copy = last + region - 1;
            map[static_cast<std::size_t>(copy)] = p;
            newIds[SpotOf(cells[j], p)] = copy;
        }
    }
};

// Summed normals made unit: the squares summed in float, the root and the
// division in double, as the filter does.
void Normalise(float* n) {
    const float squares = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const double length = std::sqrt(static_cast<double>(squares));
    if (length != 0.0)
        for (int k = 0; k < 3; ++k) n[k] = static_cast<float>(n[k] / length);
}

// The cells with the copies put in, stored as the input's are.
vtkSmartPointer<vtkCellArray> SplitCells(vtkCellArray* polys, const std::vector<vtkIdType>& offsets,
                                         const std::vector<vtkIdType>& newIds) {
    const vtkIdType numPolys = static_cast<vtkIdType>(offsets.size()) - 1;
    auto newPolys = vtkSmartPointer<vtkCellArray>::New();
    if (polys->IsStorage64Bit() && std::is_same_v<vtkTypeInt64, vtkIdType>) {
        vtkNew<vtkCellArray::ArrayType64> newOffsets, newConnectivity;
        newOffsets->SetNumberOfValues(numPolys + 1);
        std::copy(offsets.begin(), offsets.end(), newOffsets->GetPointer(0));
        newConnectivity->SetNumberOfValues(static_cast<vtkIdType>(newIds.size()));
        std::copy(newIds.begin(), newIds.end(), newConnectivity->GetPointer(0));
        newPolys->SetData(newOffsets, newConnectivity);
        return newPolys;
    }
    if (polys->IsStorage64Bit())
        newPolys->Use64BitStorage();
    else
        newPolys->Use32BitStorage();
    newPolys->AllocateExact(numPolys, static_cast<vtkIdType>(newIds.size()));
    for (vtkIdType c = 0; c < numPolys; ++c)
        newPolys->InsertNextCell(offsets[c + 1] - offsets[c], newIds.data() + offsets[c]);
    return newPolys;
}

}  // namespace

vtkSmartPointer<vtkPolyData> NormalsSplitAtSharpEdges(vtkPolyData* mesh) {
    if (!mesh) return nullptr;
    const vtkIdType numPts = mesh->GetNumberOfPoints();
    const vtkIdType numPolys = mesh->GetNumberOfPolys();
    if (numPts < 1 || numPolys < 1 || mesh->GetNumberOfVerts() > 0 || mesh->GetNumberOfLines() > 0 ||
        mesh->GetNumberOfStrips() > 0)
        return ThroughTheFilter(mesh);
    vtkPoints* inPoints = mesh->GetPoints();
    vtkCellArray* polys = mesh->GetPolys();
    std::vector<vtkIdType> offsets, ids;
    ReadPolys(polys, numPolys, offsets, ids);
    for (vtkIdType id : ids)
        if (id < 0 || id >= numPts) return ThroughTheFilter(mesh);
    auto* floats = vtkFloatArray::FastDownCast(inPoints->GetData());
    const float* xyz = floats && floats->GetNumberOfComponents() == 3 ? floats->GetPointer(0) : nullptr;
    const std::vector<float> cellNormals = PolyNormals(inPoints, xyz, offsets, ids);
    const RegionWalk walk(numPts, offsets, ids, cellNormals);
    const std::vector<vtkIdType>& map = walk.map;
    const std::vector<vtkIdType>& newIds = walk.newIds;

    // The output as the filter makes it: copied points and point data,
    // the cells with the copies put in, the cell data passed on.
    const vtkIdType numNewPts = static_cast<vtkIdType>(map.size());
    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->GetCellData()->PassData(mesh->GetCellData());
    vtkPointData* inPD = mesh->GetPointData();
    vtkPointData* outPD = out->GetPointData();
    outPD->CopyNormalsOff();
    outPD->CopyAllocate(inPD, numNewPts);
    vtkNew<vtkPoints> newPoints;
    newPoints->SetDataType(inPoints->GetDataType());
    newPoints->SetNumberOfPoints(numNewPts);
    auto* newFloats = vtkFloatArray::FastDownCast(newPoints->GetData());
    if (xyz && newFloats) {
        float* to = newFloats->GetPointer(0);
        for (vtkIdType i = 0; i < numNewPts; ++i) std::copy_n(xyz + 3 * map[static_cast<std::size_t>(i)], 3, to + 3 * i);
    } else {
        for (vtkIdType i = 0; i < numNewPts; ++i) newPoints->SetPoint(i, inPoints->GetPoint(map[static_cast<std::size_t>(i)]));
    }
    if (inPD->GetNumberOfArrays() > 0)
        for (vtkIdType i = 0; i < numNewPts; ++i) outPD->CopyData(inPD, map[static_cast<std::size_t>(i)], i);

    const vtkSmartPointer<vtkFloatArray> normals = ZeroedNormals(numNewPts);
    float* f = normals->GetPointer(0);
    for (vtkIdType c = 0; c < numPolys; ++c)
        for (vtkIdType k = offsets[c]; k < offsets[c + 1]; ++k) {
            float* n = f + 3 * newIds[static_cast<std::size_t>(k)];
            for (int i = 0; i < 3; ++i) n[i] += cellNormals[3 * static_cast<std::size_t>(c) + i];
        }
    for (vtkIdType i = 0; i < numNewPts; ++i) Normalise(f + 3 * i);
    out->SetPoints(newPoints);
    outPD->SetNormals(normals);
    out->SetPolys(SplitCells(polys, offsets, newIds));
    out->SetVerts(mesh->GetVerts());
    out->SetLines(mesh->GetLines());
    return out;
}

namespace {

// The grid's triangles' own normals, as vtkTriangle::ComputeNormal gives them.
std::vector<float> GridCellNormals(const float* grid, const vtkIdType* triangles, vtkIdType cells) {
    std::vector<float> cellNormals(3 * static_cast<std::size_t>(cells));
    vtkIdType c0 = 0;
#if defined(__SSE2__)
    // Two cells at a time, each lane the triangle's own sums, root and
    // divisions as below: the same normals.
    for (; c0 + 1 < cells; c0 += 2) {
        const vtkIdType* t = triangles + 3 * c0;
        auto load = [&](int i, int k) { return _mm_set_pd(grid[3 * t[3 + i] + k], grid[3 * t[i] + k]); };
        __m128d a[3], b[3];
        for (int k = 0; k < 3; ++k) {
            const __m128d v2 = load(1, k);
            a[k] = _mm_sub_pd(load(2, k), v2);
            b[k] = _mm_sub_pd(load(0, k), v2);
        }
        __m128d n[3] = {_mm_sub_pd(_mm_mul_pd(a[1], b[2]), _mm_mul_pd(a[2], b[1])),
                        _mm_sub_pd(_mm_mul_pd(a[2], b[0]), _mm_mul_pd(a[0], b[2])),
                        _mm_sub_pd(_mm_mul_pd(a[0], b[1]), _mm_mul_pd(a[1], b[0]))};
        const __m128d length = _mm_sqrt_pd(
            _mm_add_pd(_mm_add_pd(_mm_mul_pd(n[0], n[0]), _mm_mul_pd(n[1], n[1])), _mm_mul_pd(n[2], n[2])));
        // Divided only where the length is not zero.
        const __m128d divide = _mm_cmpneq_pd(length, _mm_setzero_pd());
        for (int k = 0; k < 3; ++k) {
            n[k] = _mm_or_pd(_mm_and_pd(divide, _mm_div_pd(n[k], length)), _mm_andnot_pd(divide, n[k]));
            double lanes[2];
            _mm_storeu_pd(lanes, n[k]);
            cellNormals[3 * c0 + k] = static_cast<float>(lanes[0]);
            cellNormals[3 * c0 + 3 + k] = static_cast<float>(lanes[1]);
        }
    }
#endif
    for (vtkIdType c = c0; c < cells; ++c) {
        double v[3][3], n[3];
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k) v[i][k] = grid[3 * triangles[3 * c + i] + k];
        vtkTriangle::ComputeNormal(v[0], v[1], v[2], n);
        for (int k = 0; k < 3; ++k) cellNormals[3 * c + k] = static_cast<float>(n[k]);
    }
    return cellNormals;
}

// The grid points on an edge between two cells that bend by more than the
// feature angle (or on a quad cut otherwise than the two ways the skin cuts):
// only around them can the cells fall into more than one region.
std::vector<char> GridPointsOnSharpEdges(const vtkIdType* triangles, vtkIdType rows, vtkIdType C,
                                         const SmoothCells& smooth) {
    // How each quad is cut: 0 along (r, c)-(r + 1, c + 1), its first
    // triangle holding its left and bottom sides; 1 along the other
    // diagonal, its first holding its left and top sides; -1 otherwise.
    const vtkIdType quads = (rows - 1) * (C - 1);
    std::vector<signed char> cut(static_cast<std::size_t>(quads));
    for (vtkIdType q = 0; q < quads; ++q) {
        const vtkIdType e = (q / (C - 1)) * C + q % (C - 1), f = e + C;
        const vtkIdType* t = triangles + 6 * q;
        const vtkIdType along[6] = {e, f, f + 1, e, f + 1, e + 1}, across[6] = {f, e + 1, e, e + 1, f, f + 1};
        cut[q] = std::equal(t, t + 6, along) ? 0 : std::equal(t, t + 6, across) ? 1 : -1;
    }
    std::vector<char> split(static_cast<std::size_t>(rows * C), 0);
    for (vtkIdType q = 0; q < quads; ++q) {
        const vtkIdType qr = q / (C - 1), qc = q % (C - 1), e = qr * C + qc, f = e + C;
        auto mark = [&](vtkIdType a, vtkIdType b) { split[a] = split[b] = 1; };
        if (cut[q] < 0) {
            mark(e, e + 1);
            mark(f, f + 1);
            continue;
        }
        if (!smooth(2 * q, 2 * q + 1)) cut[q] == 0 ? mark(e, f + 1) : mark(f, e + 1);
        // The right side, held by the second triangle, meets the next quad's
        // left side, held by its first.
        if (qc + 2 < C && cut[q + 1] >= 0 && !smooth(2 * q + 1, 2 * (q + 1))) mark(e + 1, f + 1);
        // The bottom side meets the top side of the quad below.
        const vtkIdType below = q + C - 1;
        if (qr + 2 < rows && cut[below] >= 0 &&
            !smooth(2 * q + (cut[q] == 0 ? 0 : 1), 2 * below + (cut[below] == 0 ? 1 : 0)))
            mark(f, f + 1);
    }
    return split;
}

// Around grid point (r, c), its cells joined across edges that are not sharp
// make a region, numbered as the general walk numbers them (by their first
// cell); each region after the first gets its own copy, numbered after the
// grid's points and the copies made so far (copiedFrom), put into newIds.
void SplitGridPoint(vtkIdType r, vtkIdType c, const vtkIdType* triangles, vtkIdType rows, vtkIdType C,
                    const SmoothCells& smooth, std::vector<vtkIdType>& newIds, std::vector<vtkIdType>& copiedFrom) {
    const vtkIdType p = r * C + c;
    // The cells holding p, in cell order, and where p stands in each.
    vtkIdType around[8];
    int spot[8], n = 0;
    for (int dr = -1; dr <= 0; ++dr)
        for (int dc = -1; dc <= 0; ++dc) {
            const vtkIdType qr = r + dr, qc = c + dc;
            if (qr < 0 || qc < 0 || qr + 1 >= rows || qc + 1 >= C) continue;
            for (vtkIdType cell = 2 * (qr * (C - 1) + qc), end = cell + 2; cell < end; ++cell)
                for (int k = 0; k < 3; ++k)
                    if (triangles[3 * cell + k] == p) {
                        around[n] = cell;
                        spot[n++] = k;
                        break;
                    }
        }
    if (n <= 1) return;
    // Two cells join across the edge from p to a point both hold, where
    // only they hold it and they bend less than the feature angle there.
    vtkIdType others[8][2];
    for (int i = 0; i < n; ++i) {
        const vtkIdType* t = triangles + 3 * around[i];
        others[i][0] = t[(spot[i] + 1) % 3];
        others[i][1] = t[(spot[i] + 2) % 3];
    }
    auto holders = [&](vtkIdType q) {
        int count = 0;
        for (int i = 0; i < n; ++i) count += (others[i][0] == q) + (others[i][1] == q);
        return count;
    };
    int label[8];
    for (int i = 0; i < n; ++i) label[i] = i;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            bool joined = false;
            for (vtkIdType q : others[i])
                if ((q == others[j][0] || q == others[j][1]) && holders(q) == 2) joined = true;
            if (!joined || !smooth(around[i], around[j])) continue;
            const int from = label[j], to = label[i];
            if (from == to) continue;
            for (int k = 0; k < n; ++k)
                if (label[k] == from) label[k] = to;
        }
    // Regions in the order of their first cells; the first keeps p.
    int region[8], regions = 0;
    for (int i = 0; i < n; ++i) {
        region[i] = -1;
        for (int k = 0; k < i; ++k)
            if (label[k] == label[i]) {
                region[i] = region[k];
                break;
            }
        if (region[i] < 0) region[i] = regions++;
    }
    if (regions <= 1) return;
    const vtkIdType first = rows * C + static_cast<vtkIdType>(copiedFrom.size());
    copiedFrom.resize(copiedFrom.size() + static_cast<std::size_t>(regions - 1), p);
    for (int i = 0; i < n; ++i)
        if (region[i] > 0) newIds[3 * around[i] + spot[i]] = first + region[i] - 1;
}

// The caps' cells with their ids as placed on the joined mesh, then the
// grid's.
template <class CapId, class GridId>
vtkSmartPointer<vtkCellArray> JoinedCells(vtkCellArray* capCells, const std::vector<vtkIdType>& newIds,
                                          vtkIdType cells, const CapId& capId, const GridId& gridId) {
    const vtkIdType capCellCount = capCells->GetNumberOfCells();
    vtkNew<vtkIdTypeArray> offsets, connectivity;
    offsets->SetNumberOfValues(capCellCount + cells + 1);
    connectivity->SetNumberOfValues(capCells->GetNumberOfConnectivityIds() + 3 * cells);
    vtkIdType* offset = offsets->GetPointer(0);
    vtkIdType* id = connectivity->GetPointer(0);
    vtkIdType written = 0;
    *offset++ = 0;
    auto it = vtk::TakeSmartPointer(capCells->NewIterator());
    for (it->GoToFirstCell(); !it->IsDoneWithTraversal(); it->GoToNextCell()) {
        vtkIdType count;
        const vtkIdType* ids;
        it->GetCurrentCell(count, ids);
        for (vtkIdType k = 0; k < count; ++k) *id++ = capId(ids[k]);
        written += count;
        *offset++ = written;
    }
    for (vtkIdType c = 0; c < cells; ++c) {
        for (int k = 0; k < 3; ++k) *id++ = gridId(newIds[static_cast<std::size_t>(3 * c + k)]);
        written += 3;
        *offset++ = written;
    }
    auto polys = vtkSmartPointer<vtkCellArray>::New();
    polys->SetData(offsets, connectivity);
    return polys;
}

}  // namespace

vtkSmartPointer<vtkPolyData> NormalsOfCapsAndGrid(vtkPolyData* caps, const float* grid, int rows, int columns,
                                                  const vtkIdType* triangles) {
    if (!caps || !grid || !triangles || rows < 2 || columns < 2) return nullptr;
    // The caps share no point with the grid: they split as they would alone,
    // their copies numbered after the grid's own points.
    vtkSmartPointer<vtkPolyData> capsOut = caps;
    if (caps->GetNumberOfPolys() > 0) capsOut = NormalsSplitAtSharpEdges(caps);
    const vtkIdType nc = caps->GetNumberOfPoints(), ncOut = capsOut->GetNumberOfPoints();
    const vtkIdType C = columns, ns = static_cast<vtkIdType>(rows) * C;
    const vtkIdType cells = 2 * (rows - 1) * (C - 1);
    auto* capFloats = vtkFloatArray::FastDownCast(capsOut->GetPoints() ? capsOut->GetPoints()->GetData() : nullptr);
    if (!capFloats || capFloats->GetNumberOfComponents() != 3 ||
        (capsOut->GetNumberOfPolys() > 0 && !capsOut->GetPointData()->GetNormals()))
        return nullptr;

    const std::vector<float> cellNormals = GridCellNormals(grid, triangles, cells);
    // A point whose edges between cells all bend less than the feature
    // angle keeps its cells in one region: its fan is joined all round.
    const SmoothCells smooth{cellNormals};
    const std::vector<char> split = GridPointsOnSharpEdges(triangles, rows, C, smooth);
    std::vector<vtkIdType> newIds(triangles, triangles + 3 * cells);
    std::vector<vtkIdType> copiedFrom;
    for (vtkIdType r = 0; r < rows; ++r)
        for (vtkIdType c = 0; c < C; ++c)
            if (split[r * C + c]) SplitGridPoint(r, c, triangles, rows, C, smooth, newIds, copiedFrom);

    // Points, cells and normals as the general walk leaves them on the
    // joined mesh: the caps' points, the grid's, the caps' copies, the
    // grid's copies; the caps' cells, then the grid's.
    const vtkIdType gridCopies = static_cast<vtkIdType>(copiedFrom.size());
    const vtkIdType total = ncOut + ns + gridCopies;
    auto capId = [&](vtkIdType id) { return id < nc ? id : id + ns; };
    auto gridId = [&](vtkIdType id) { return id < ns ? nc + id : ncOut + id; };
    vtkNew<vtkPoints> points;
    points->SetDataTypeToFloat();
    points->SetNumberOfPoints(total);
    float* to = vtkFloatArray::FastDownCast(points->GetData())->GetPointer(0);
    const float* capXyz = capFloats->GetPointer(0);
    for (vtkIdType i = 0; i < ncOut; ++i) std::copy_n(capXyz + 3 * i, 3, to + 3 * capId(i));
    std::copy_n(grid, 3 * ns, to + 3 * nc);
    for (vtkIdType k = 0; k < gridCopies; ++k)
        std::copy_n(grid + 3 * copiedFrom[static_cast<std::size_t>(k)], 3, to + 3 * (ncOut + ns + k));

    const vtkSmartPointer<vtkFloatArray> normals = ZeroedNormals(total);
    float* f = normals->GetPointer(0);
    if (vtkDataArray* capNormals = capsOut->GetPointData()->GetNormals())
        for (vtkIdType i = 0; i < ncOut; ++i)
            for (int k = 0; k < 3; ++k) f[3 * capId(i) + k] = static_cast<float>(capNormals->GetComponent(i, k));
    for (vtkIdType c = 0; c < cells; ++c)
        for (int k = 0; k < 3; ++k) {
            float* n = f + 3 * gridId(newIds[static_cast<std::size_t>(3 * c + k)]);
            for (int i = 0; i < 3; ++i) n[i] += cellNormals[3 * static_cast<std::size_t>(c) + i];
        }
    for (vtkIdType i = 0; i < ns + gridCopies; ++i) Normalise(f + 3 * gridId(i));

    auto out = vtkSmartPointer<vtkPolyData>::New();
    out->SetPoints(points);
    out->GetPointData()->SetNormals(normals);
    out->SetPolys(JoinedCells(capsOut->GetPolys(), newIds, cells, capId, gridId));
    return out;
}

}  // namespace gum
