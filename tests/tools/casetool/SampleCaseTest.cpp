/*
 * Checks the generated sample case as a file and as geometry. The file tests write a case, read it
 * with ToothDataFile and compare bytes, frames or the text listing. The geometry tests share one
 * in-memory case with all 32 teeth, made on first use by Sample(), and measure its meshes with VTK
 * filters: open border, winding, smoothness, cusps, width, frames and contacts. Slots 1 to 16 are
 * the upper jaw and 17 to 32 the lower. Upper crowns are stored pointing up like the lower ones,
 * and only the case matrix turns them into the bite.
 */
#include "tools/casetool/SampleCase.h"
#include "tools/casetool/CaseDump.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothDataFile.h"
#include "model/ToothMeshPolyData.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkFeatureEdges.h>
#include <vtkIdList.h>
#include <vtkImplicitPolyDataDistance.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkPolyDataNormals.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkTriangle.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>

namespace fs = std::filesystem;
using casetool::SampleOptions;

namespace {

// Builds the case once and hands the same object to each geometry test, so a test must not move
// points or change triangles in it. Third molars are switched on to fill all the slots from 1 to
// 32.
const ToothDataFile& Sample() {
    static std::unique_ptr<ToothDataFile> file = [] {
        std::string error;
        SampleOptions options;
        options.thirdMolars = true;
        auto f = casetool::BuildSampleCase(options, &error);
        EXPECT_TRUE(f) << error;
        return f;
    }();
    return *file;
}

// Unit normal from the order of the corners: it points to the side from which they run
// counter-clockwise. The cell number counts polygons only, and the first three corners are used.
Vector3d Normal(vtkPolyData* mesh, vtkIdType cell) {
    vtkIdType n;
    const vtkIdType* ids;
    mesh->GetPolys()->GetCellAtId(cell, n, ids);
    double a[3], b[3], c[3], out[3];
    mesh->GetPoint(ids[0], a);
    mesh->GetPoint(ids[1], b);
    mesh->GetPoint(ids[2], c);
    vtkTriangle::ComputeNormal(a, b, c, out);
    return Vector3d(out[0], out[1], out[2]);
}

// Smallest signed distance of any point of `a` to the surface of `b`
// (negative: inside `b`).
double MinSignedDistance(vtkPolyData* a, vtkPolyData* b) {
    vtkNew<vtkImplicitPolyDataDistance> distance;
    distance->SetInput(b);
    double best = 1e30;
    // Only the points of a are measured, so a corner of b that pokes through a large triangle of a
    // is missed. Where that matters, the caller also asks with the meshes swapped.
    for (vtkIdType i = 0; i < a->GetNumberOfPoints(); ++i)
        best = std::min(best, distance->EvaluateFunction(a->GetPoint(i)));
    return best;
}

// The open borders of a mesh, or its edges shared by more than two
// triangles, as lines.
vtkSmartPointer<vtkPolyData> EdgesOf(vtkPolyData* mesh, bool boundary, bool nonManifold) {
    vtkNew<vtkFeatureEdges> edges;
    edges->SetInputData(mesh);
    edges->SetBoundaryEdges(boundary);
    edges->SetNonManifoldEdges(nonManifold);
    // vtkFeatureEdges also returns sharp edges unless told not to, and those would be counted as
    // border or faulty edges.
    edges->FeatureEdgesOff();
    edges->ManifoldEdgesOff();
    edges->Update();
    // The smart pointer takes its hold on the output before the filter goes out of scope.
    return edges->GetOutput();
}

// Returns a moved copy and leaves the mesh as it is. The 16 floats are read row by row, so number
// 11 goes to row 2, column 3, the shift along Z.
vtkSmartPointer<vtkPolyData> Placed(vtkPolyData* mesh, const float* m16) {
    vtkNew<vtkMatrix4x4> m;
    for (int i = 0; i < 16; ++i) m->SetElement(i / 4, i % 4, m16[i]);
    vtkNew<vtkTransform> t;
    t->SetMatrix(m);
    vtkNew<vtkTransformPolyDataFilter> f;
    f->SetTransform(t);
    f->SetInputData(mesh);
    f->Update();
    return f->GetOutput();
}

}  // namespace

TEST(SampleCase, WriteOfAReadSampleGivesTheSameBytes) {
    struct Case {
        int major;
        bool thirdMolars;
        int teeth;
    } cases[] = {{4, false, 28}, {3, false, 28}, {4, true, 32}};
    for (const Case& c : cases) {
        TestFolder dir;
        SampleOptions options;
        options.versionMajor = c.major;
        options.thirdMolars = c.thirdMolars;
        options.caseNumber = "20417";
        std::string error;
        ASSERT_TRUE(casetool::WriteSampleCase(dir.path().string(), options, &error)) << error;
        const std::string original = TestFolder::ReadFile(dir.path() / "toothdata.dat");
        // For version 4 the first eight bytes are ".4020417": a dot, the major and minor digits
        // and the case number.
        EXPECT_EQ(original.substr(0, 8), std::string(".") + char('0' + c.major) + "020417");

        ToothDataFile file;
        ASSERT_TRUE(file.Read((dir.path() / "toothdata.dat").string())) << file.GetLastError();
        EXPECT_EQ(file.GetVersion(), c.major);
        EXPECT_EQ(file.GetCaseNumber(), "20417");
        EXPECT_EQ(file.GetNumberOfTeeth(), c.teeth);
        std::string written;
        // Write chooses a file name from the case number, so toothdata.dat stays in place for the
        // comparison.
        ASSERT_TRUE(file.Write(dir.path().string(), ToothDataFile::Pins::Keep, nullptr, &written))
            << file.GetLastError();
        EXPECT_EQ(fs::path(written).filename(), "toothdata(20417).qzd");
        std::string copy = TestFolder::ReadFile(written);
        ASSERT_EQ(copy.size(), original.size());
        EXPECT_EQ(copy.substr(0, 3), ".40");  // written files are version 4.0
        // The major digit is the one byte allowed to differ: a version 3 sample starts with ".30"
        // and its copy with ".40". With that digit put back, the rest must match exactly.
        copy[1] = original[1];
        // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both files in full when
        // they differ.
        EXPECT_TRUE(copy == original) << "version " << c.major;
    }
}

// The tests that make the sample in memory see the case the program reads
// from its file: every frame is already what a float keeps of it.
TEST(SampleCase, TheSampleMadeInMemoryIsTheOneReadBack) {
    TestFolder dir;
    std::string error;
    std::unique_ptr<ToothDataFile> made = casetool::BuildSampleCase(SampleOptions(), &error);
    ASSERT_NE(made, nullptr) << error;
    ASSERT_TRUE(casetool::WriteSampleCase(dir.path().string(), SampleOptions(), &error)) << error;
    ToothDataFile read;
    ASSERT_TRUE(read.Read((dir.path() / "toothdata.dat").string())) << read.GetLastError();
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
        const ToothMeshPolyData* a = made->GetToothMesh(slot);
        const ToothMeshPolyData* b = read.GetToothMesh(slot);
        // A slot must be filled in both cases or empty in both; the pairs left after the next line
        // are safe to follow.
        ASSERT_EQ(a == nullptr, b == nullptr) << "slot " << slot;
        if (!a) continue;
        const ToothLocalFrame *f = a->Frame, *g = b->Frame;
        for (int i = 0; i < 3; ++i) {
            // Compared exactly on purpose. A value such as 0.1 held as a double would differ from
            // the 0.1f that comes back from the file.
            EXPECT_EQ(f->HomePoint[i], g->HomePoint[i]) << "slot " << slot << " origin " << i;
            EXPECT_EQ(f->XVector[i], g->XVector[i]) << "slot " << slot << " x " << i;
            EXPECT_EQ(f->YVector[i], g->YVector[i]) << "slot " << slot << " y " << i;
            EXPECT_EQ(f->ZVector[i], g->ZVector[i]) << "slot " << slot << " z " << i;
        }
    }
}

TEST(SampleCase, RefusesCaseNumbersAFileCannotCarry) {
    // A path, letters, nothing at all, seven digits and a space inside. The number becomes part of
    // a file name, so a slash would lead into another folder.
    for (const char* number : {"1/../x", "abc", "", "1234567", "12 3"}) {
        TestFolder dir;
        SampleOptions options;
        options.caseNumber = number;
        std::string error;
        EXPECT_FALSE(casetool::WriteSampleCase(dir.path().string(), options, &error)) << number;
        EXPECT_FALSE(error.empty()) << number;
        // A refused number must leave the folder untouched, without even a partly written case.
        EXPECT_TRUE(TestFolder::Snapshot(dir.path()).empty()) << number;
    }
}

TEST(SampleCase, CrownsAreOpenSurfacesWithOneGumLine) {
    const ToothDataFile& file = Sample();
    ASSERT_EQ(file.GetNumberOfTeeth(), 32);
    for (int slot = 1; slot <= 32; ++slot) {
        ToothMeshPolyData* mesh = file.GetToothMesh(slot);
        ASSERT_NE(mesh, nullptr) << slot;
        EXPECT_LT(mesh->GetNumberOfPoints(), 65536) << slot;

        const vtkSmartPointer<vtkPolyData> loop = EdgesOf(mesh, true, false);
        // A single closed loop: as many edges as points, all connected.
        EXPECT_GT(loop->GetNumberOfLines(), 0) << slot;
        // An open chain of 72 points has 71 edges, so equal counts rule out loose ends. Two
        // separate loops would also give equal counts, which is why the number of connected
        // regions is checked as well.
        EXPECT_EQ(loop->GetNumberOfLines(), loop->GetNumberOfPoints()) << slot;
        vtkNew<vtkPolyDataConnectivityFilter> parts;
        parts->SetInputData(loop);
        parts->SetExtractionModeToAllRegions();
        parts->Update();
        EXPECT_EQ(parts->GetNumberOfExtractedRegions(), 1) << slot;
        // The gum line is the lowest part of the crown.
        EXPECT_NEAR(loop->GetBounds()[4], mesh->GetBounds()[4], 1e-5) << slot;

        EXPECT_EQ(EdgesOf(mesh, false, true)->GetNumberOfLines(), 0) << slot;

        // Consistent winding: making it consistent flips nothing.
        vtkNew<vtkPolyDataNormals> normals;
        normals->SetInputData(mesh);
        normals->ConsistencyOn();
        // Splitting would double the points along sharp edges and renumber them, and the
        // comparison by point number below would fail on a good mesh.
        normals->SplittingOff();
        // Only agreement between neighbours is tested here; turning the whole surface outwards
        // could flip triangles that already agree.
        normals->AutoOrientNormalsOff();
        normals->Update();
        vtkPolyData* fixed = normals->GetOutput();
        ASSERT_EQ(fixed->GetNumberOfPolys(), mesh->GetNumberOfPolys());
        vtkNew<vtkIdList> a, b;
        bool same = true;
        for (vtkIdType c = 0; c < mesh->GetNumberOfPolys() && same; ++c) {
            mesh->GetPolys()->GetCellAtId(c, a);
            fixed->GetPolys()->GetCellAtId(c, b);
            // A flipped triangle lists its corners in reverse, so 5, 6, 7 becomes 7, 6, 5 and the
            // first number already differs.
            for (int k = 0; k < 3; ++k) same = same && a->GetId(k) == b->GetId(k);
        }
        EXPECT_TRUE(same) << "slot " << slot << " had inconsistent triangles";
    }
}

TEST(SampleCase, CrownSurfacesAreSmoothAndFaceOutwards) {
    const ToothDataFile& file = Sample();
    for (int slot = 1; slot <= 32; ++slot) {
        ToothMeshPolyData* mesh = file.GetToothMesh(slot);
        ASSERT_NE(mesh, nullptr);
        // GetCellEdgeNeighbors finds the triangles across an edge through these links, so they
        // must be built first.
        mesh->BuildLinks();
        const Vector3d origin = mesh->Frame->HomePoint;
        double worstAngle = 0;
        int inward = 0;
        for (vtkIdType c = 0; c < mesh->GetNumberOfPolys(); ++c) {
            const Vector3d n = Normal(mesh, c);
            vtkIdType count;
            const vtkIdType* ids;
            mesh->GetPolys()->GetCellAtId(c, count, ids);
            Vector3d centre(0, 0, 0);
            for (int k = 0; k < 3; ++k) {
                Vector3d p;
                p.SetFromArray(mesh->GetPoint(ids[k]));
                centre = centre + p * (1.0 / 3);
            }
            // The origin lies inside the crown, so a face looks outwards when its normal and the
            // line from the origin to its centre point the same way. A face seen exactly edge-on
            // counts as inward.
            if (n.Dot(centre - origin) <= 0) ++inward;
            for (int k = 0; k < 3; ++k) {
                vtkNew<vtkIdList> across;
                mesh->GetCellEdgeNeighbors(c, ids[k], ids[(k + 1) % 3], across);
                // An edge on the gum line has no neighbour and adds nothing. An inner edge is met
                // from both of its triangles, which does not change the maximum.
                for (vtkIdType i = 0; i < across->GetNumberOfIds(); ++i) {
                    // Rounding can push the product of two unit normals just past 1. acos would
                    // then give NaN, and std::max would drop it unnoticed.
                    const double cosine = std::clamp(n.Dot(Normal(mesh, across->GetId(i))), -1.0, 1.0);
                    worstAngle = std::max(worstAngle, std::acos(cosine) * 180 / M_PI);
                }
            }
        }
        EXPECT_LT(worstAngle, 30.0) << slot;
        EXPECT_EQ(inward, 0) << slot;  // seen from the cervical centre every face points away
    }
}

namespace {

// Vertices higher than every vertex they share an edge with: the cusp tips.
int CountCuspTips(vtkPolyData* mesh) {
    // Sets, because two triangles that share an edge both report the same neighbour.
    std::vector<std::set<vtkIdType>> neighbours(mesh->GetNumberOfPoints());
    vtkIdType n;
    const vtkIdType* ids;
    for (vtkIdType c = 0; c < mesh->GetNumberOfPolys(); ++c) {
        mesh->GetPolys()->GetCellAtId(c, n, ids);
        for (int k = 0; k < 3; ++k) {
            neighbours[ids[k]].insert(ids[(k + 1) % 3]);
            neighbours[ids[k]].insert(ids[(k + 2) % 3]);
        }
    }
    int tips = 0;
    for (vtkIdType p = 0; p < mesh->GetNumberOfPoints(); ++p) {
        const double z = mesh->GetPoint(p)[2];
        bool highest = true;
        // The comparison is strict, so two equally high neighbours at the top cancel each other
        // and neither counts as a tip.
        for (vtkIdType q : neighbours[p]) highest = highest && mesh->GetPoint(q)[2] < z;
        tips += highest;
    }
    return tips;
}

}  // namespace

TEST(SampleCase, CrownsHaveTheShapeAndWidthOfTheirToothType) {
    const ToothDataFile& file = Sample();
    const std::map<casetool::ToothType, int> tips = {{casetool::ToothType::Incisor, 1},
                                                     {casetool::ToothType::Canine, 1},
                                                     {casetool::ToothType::Premolar, 2},
                                                     {casetool::ToothType::Molar, 4}};
    for (int slot = 1; slot <= 32; ++slot) {
        ToothMeshPolyData* mesh = file.GetToothMesh(slot);
        ASSERT_NE(mesh, nullptr);
        // Heights are taken in the mesh's own coordinates, where upper crowns point up as well, so
        // both jaws are counted alike.
        EXPECT_EQ(CountCuspTips(mesh), tips.at(casetool::TypeOfSlot(slot))) << slot;
        // Extent along the frame's X axis is the mesio-distal width.
        double lo = 1e30, hi = -1e30;
        for (vtkIdType p = 0; p < mesh->GetNumberOfPoints(); ++p) {
            Vector3d v;
            v.SetFromArray(mesh->GetPoint(p));
            // Projects the point on the tooth's own X axis. The teeth turn with the arch, so the
            // extent of a box along the world axes would not be the width.
            const double along = (v - mesh->Frame->HomePoint).Dot(mesh->Frame->XVector);
            lo = std::min(lo, along);
            hi = std::max(hi, along);
        }
        EXPECT_NEAR(hi - lo, casetool::MesioDistalWidth(slot), 0.02) << slot;
        EXPECT_GE(casetool::MesioDistalWidth(slot), 5.0) << slot;
        EXPECT_LE(casetool::MesioDistalWidth(slot), 11.0) << slot;
    }
    // Left and right teeth of a kind match; lower incisors are narrower.
    EXPECT_EQ(casetool::MesioDistalWidth(8), casetool::MesioDistalWidth(9));
    EXPECT_EQ(casetool::MesioDistalWidth(19), casetool::MesioDistalWidth(30));
    EXPECT_LT(casetool::MesioDistalWidth(24), casetool::MesioDistalWidth(9));
}

TEST(SampleCase, FramesAreRightHandedAndSitAtTheGumLineCentre) {
    const ToothDataFile& file = Sample();
    for (int slot = 1; slot <= 32; ++slot) {
        ToothMeshPolyData* mesh = file.GetToothMesh(slot);
        ASSERT_NE(mesh, nullptr);
        const ToothLocalFrame* f = mesh->Frame;
        EXPECT_NEAR(f->XVector.Dot(f->YVector), 0, 1e-7) << slot;
        EXPECT_NEAR(f->XVector.Length(), 1, 1e-7) << slot;
        // X × Y = Z makes the frame right-handed. With X of length 1 and at right angles to Y, it
        // also fixes the length of Y at that of Z, so Y needs no length check.
        const Vector3d z = Vector3d::Cross(f->XVector, f->YVector);
        EXPECT_NEAR((z - f->ZVector).Length(), 0, 1e-7) << slot;
        EXPECT_EQ(f->ZVector, Vector3d(0, 0, 1)) << slot;

        // Origin: just above the centre of the gum line, inside the crown.
        const vtkSmartPointer<vtkPolyData> loop = EdgesOf(mesh, true, false);
        Vector3d centre(0, 0, 0);
        for (vtkIdType p = 0; p < loop->GetNumberOfPoints(); ++p) {
            Vector3d v;
            v.SetFromArray(loop->GetPoint(p));
            // The plain mean of the border points; dividing each point by the count avoids a
            // separate division at the end.
            centre = centre + v * (1.0 / loop->GetNumberOfPoints());
        }
        const Vector3d d = f->HomePoint - centre;
        EXPECT_LT(std::hypot(d.x, d.y), 0.2) << slot;
        EXPECT_GT(d.z, 0.0) << slot;
        EXPECT_LT(d.z, 1.0) << slot;

        // X runs along the arch towards the previous slot of the jaw.
        const int previous = slot == 1 || slot == 17 ? slot + 1 : slot - 1;
        const Vector3d towards = file.GetToothMesh(previous)->Frame->HomePoint - f->HomePoint;
        const double sense = slot == 1 || slot == 17 ? -1.0 : 1.0;
        // A cosine above 0.9 keeps X within about 26 degrees of the line to the neighbour, which
        // leaves room for the bend of the arch.
        EXPECT_GT(sense * towards.Dot(f->XVector), 0.9 * towards.Length()) << slot;
    }
}

TEST(SampleCase, UpperJawIsTurnedIntoOcclusionAboveTheLowerJaw) {
    const ToothDataFile& file = Sample();
    vtkNew<vtkMatrix4x4> m;
    for (int i = 0; i < 16; ++i) m->SetElement(i / 4, i % 4, file.GetMatrix()[i]);
    // A half turn about Y and a lift: rigid, determinant +1.
    const double rotation[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    // Exact values: a point (x, y, z) goes to (-x, y, lift - z), so the crowns turn over while the
    // front stays at the front.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m->GetElement(r, c), rotation[r][c]);
    EXPECT_EQ(m->GetElement(0, 3), 0.0);
    EXPECT_EQ(m->GetElement(1, 3), 0.0);
    EXPECT_GT(m->GetElement(2, 3), 10.0);
    EXPECT_DOUBLE_EQ(m->Determinant(), 1.0);

    // Front at +Y: the central incisors are the foremost teeth of each jaw.
    double front[2] = {-1e30, -1e30};
    for (int slot = 1; slot <= 32; ++slot) {
        const int jaw = slot <= 16 ? 0 : 1;
        // Bound 3 is the largest Y of the crown, so each jaw keeps its foremost point here.
        front[jaw] = std::max(front[jaw], file.GetToothMesh(slot)->GetBounds()[3]);
    }
    for (int slot : {8, 9, 24, 25})
        EXPECT_NEAR(file.GetToothMesh(slot)->GetBounds()[3], front[slot <= 16 ? 0 : 1], 1.0) << slot;

    // Placed upper crowns point down and hang above the lower crowns, the
    // upper incisors over the lower ones on the same side.
    vtkSmartPointer<vtkPolyData> upper8 = Placed(file.GetToothMesh(8), file.GetMatrix());
    const double* placed = upper8->GetBounds();
    const double* lower25 = file.GetToothMesh(25)->GetBounds();
    // The sum of the lowest and highest X has the sign of the crown's middle. Since the matrix
    // reverses X, a tooth on this side after placing lies on the other side in the file.
    EXPECT_GT(placed[0] + placed[1], 0.0);    // upper right incisor on the +X side
    EXPECT_GT(lower25[0] + lower25[1], 0.0);  // lower right incisor on the same side
    // After the half turn the gum line is the top of the upper crown, so its highest Z is compared
    // with the tip of the lower one.
    EXPECT_GT(placed[5], lower25[5]);    // gum line above the lower crown
}

TEST(SampleCase, NeighboursTouchAndTheBiteHasAFewContacts) {
    const ToothDataFile& file = Sample();
    // Touching or overlapping by about 0.1 mm along each jaw.
    for (int slot = 1; slot < 32; ++slot) {
        // Slots 16 and 17 follow each other in number but belong to different jaws.
        if (slot == 16) continue;
        ToothMeshPolyData* a = file.GetToothMesh(slot);
        ToothMeshPolyData* b = file.GetToothMesh(slot + 1);
        // Measured both ways, since each call looks only at the points of its first mesh. The
        // smaller value is the deeper overlap, and it must lie between 0 and 0.15.
        const double d = std::min(MinSignedDistance(a, b), MinSignedDistance(b, a));
        EXPECT_LT(d, 0.0) << slot << "-" << slot + 1;
        EXPECT_GT(d, -0.15) << slot << "-" << slot + 1;
    }
    // The upper jaw placed by the matrix bites on the lower one.
    std::vector<vtkSmartPointer<vtkPolyData>> upper(17);
    // Slot 0 stays empty so that the slot number is the index.
    for (int slot = 1; slot <= 16; ++slot) upper[slot] = Placed(file.GetToothMesh(slot), file.GetMatrix());
    int contacts = 0;
    double deepest = 1e30;
    for (int u = 1; u <= 16; ++u) {
        for (int l = 17; l <= 32; ++l) {
            const double* a = upper[u]->GetBounds();
            const double* b = file.GetToothMesh(l)->GetBounds();
            // Skips pairs whose outlines seen from above do not overlap, which saves the slow
            // distance search. Z is left out because the gap in height is what is being measured.
            if (a[0] > b[1] || b[0] > a[1] || a[2] > b[3] || b[2] > a[3]) continue;
            const double d = MinSignedDistance(upper[u], file.GetToothMesh(l));
            deepest = std::min(deepest, d);
            // Counts a near touch as a contact too: 0.01 apart is one, 0.03 apart is not.
            contacts += d < 0.02;
        }
    }
    // This also guards the next check, because deepest would still be 1e30 and pass if no pair had
    // been measured.
    EXPECT_GE(contacts, 2);
    EXPECT_GT(deepest, -0.15);
}

TEST(SampleCase, DumpListsHeaderPinsMatrixAndFrames) {
    TestFolder dir;
    SampleOptions options;
    options.versionMajor = 3;
    std::string error;
    ASSERT_TRUE(casetool::WriteSampleCase(dir.path().string(), options, &error)) << error;
    ToothDataFile file;
    ASSERT_TRUE(file.Read((dir.path() / "toothdata.dat").string())) << file.GetLastError();
    const fs::path listing = dir.path() / "dump.txt";
    std::FILE* out = std::fopen(listing.c_str(), "w");
    ASSERT_NE(out, nullptr);
    casetool::DumpCase(file, out);
    // Closing writes out what is still buffered, so it must come before the listing is read.
    std::fclose(out);
    const std::string text = TestFolder::ReadFile(listing);
    // Without third molars the slots are 2 to 15 and 18 to 31, which makes 28. The pin runs from
    // 4.665 down to -4.335 in Z, a length of 9, and the row starting with -1 is the first of the
    // matrix.
    for (const char* line :
         {"version 3.0\n", "case number 100001\n", "teeth 28\n",
          "slots 2 3 4 5 6 7 8 9 10 11 12 13 14 15 18 19 20 21 22 23 24 25 26 27 28 29 30 31\n",
          "  slot  3 pin 0: (-25.456, -5.891, 4.665) -> (-25.456, -5.891, -4.335)\n",
          "     -1.0000     0.0000     0.0000     0.0000\n",
          "  slot 31: 108060 bytes, 3025 points, 5976 triangles\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // The listing pads slot numbers to two places, so slot 1 is looked for with two spaces.
    // Neither wisdom tooth may have a line.
    EXPECT_EQ(text.find("slot 16"), std::string::npos);
    EXPECT_EQ(text.find("slot  1:"), std::string::npos);
}
