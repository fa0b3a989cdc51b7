// Mesh and image byte forms (the mesh blob and the image blob) and small
// geometric services on VTK data sets. Free functions without state; the VTK
// objects and blobs they return are new and the caller's.
//
// Mesh blob (little-endian, packed): int32 P, int32 T, int32 L, then P points
// (3 float32), T triangles (3 int32 ids), L lines (2 int32 ids);
// 12 + 12 P + 12 T + 8 L bytes.
// Image blob: int32 components C, int32 pixels N, int32 dims[3],
// float32 spacing[3], then 3 bytes (R, G, B) per pixel; 32 + 3 N bytes.
#pragma once

#include "core/VectorTypes.h"

#include <vtkSmartPointer.h>

#include <cstddef>
#include <string>
#include <vector>

class vtkAbstractTransform;
class vtkDataSet;
class vtkImageData;
class vtkMatrix4x4;
class vtkPoints;
class vtkPolyData;
class vtkTransform;

// Reads an STL file into a mesh blob. A file that cannot be read gives the
// 12-byte blob of an empty mesh; a mesh whose blob is too large (see
// CommonMeshBlobSize) gives no bytes. A file that opens but is damaged (a
// binary whose triangle count does not match its size, a coordinate that is
// not a finite number, text the reader refuses) also gives the empty mesh,
// with the reason in *error.
std::vector<char> CommonLoadStl(const char* path, std::string* error = nullptr);
// Reads a BMP file into an image blob; no bytes for an empty image.
std::vector<char> CommonLoadBmp(const char* path);

// The byte count of the mesh's blob; -1 when it is beyond what an int counts.
int CommonMeshBlobSize(vtkPolyData* mesh);
// Writes the mesh's blob at buffer + offset (the buffer holds
// CommonMeshBlobSize bytes from there) and advances offset. A transform, when
// given, moves each point with its current matrix (the caller updates it).
void CommonMeshToBlob(vtkAbstractTransform* transform, char* buffer, int& offset, vtkPolyData* mesh);

// Blob readers check the blob against the `size` bytes of the buffer: counts
// that are negative or do not fit, point ids outside the blob's point count,
// and a coordinate that is not finite or beyond 1000 mm refuse the blob
// (false / null) and change nothing.
// Reads into the given mesh; a count of 0 leaves that part of the mesh as it
// was. On success offset advances by the blob's size.
bool CommonMeshFromBlobInto(const char* buffer, std::size_t size, int& offset, vtkPolyData* mesh);
vtkSmartPointer<vtkPolyData> CommonMeshFromBlob(const char* blob, std::size_t size);
vtkSmartPointer<vtkImageData> CommonImageFromBlob(const char* blob, std::size_t size);

float CommonPointDistance(const float a[3], const float b[3]);

// A copy of the data set's points (through the transform when given) with
// its cells as triangles (cellKind 3; reverse turns each round) or lines
// (cellKind 2); any other kind keeps the points only. Null when the data set
// has no point array.
vtkSmartPointer<vtkPolyData> CommonTransformDataSet(vtkAbstractTransform* transform, vtkDataSet* data,
                                                    int cellKind, bool reverse);
vtkSmartPointer<vtkPolyData> CommonTransformByMatrix(vtkMatrix4x4* matrix, vtkDataSet* data);
// Fills points with the data set's points as float, each narrowed first and
// then moved by the transform when one is given (the move runs in float).
void CommonCopyFloatPoints(vtkDataSet* data, vtkAbstractTransform* transform, vtkPoints* points);

// A transform that turns about p1 so that d1 points along d2, then moves p1
// onto p2. Parallel directions give the plain translation, opposite ones a
// half turn about an axis perpendicular to d1.
vtkSmartPointer<vtkTransform> CommonAlignTransform(const float p1[3], const float d1[3], const float p2[3],
                                                   const float d2[3]);

// Walks a polyline of two-point line cells from the segment first-second on
// (the caller has built the point links). limitAndLength -1 walks to the end;
// otherwise the walk stops at the first point whose running length exceeds
// the limit. Returns the length in limitAndLength and the last two points.
void CommonMeshPathLength(vtkPolyData* lines, int first, int second, float& limitAndLength,
                          int& last, int& beforeLast);

// The first three points of a cell (and their ids when ids is given); false
// when the cell has fewer than three points.
bool CommonGetTriangle(vtkDataSet* data, int cellId, Vector3f& a, Vector3f& b, Vector3f& c,
                       int ids[3]);

// A triangle mesh whose points moved along their normals by (factor - 1);
// null when the mesh has no point array.
vtkSmartPointer<vtkPolyData> CommonOffsetAlongNormals(vtkPolyData* mesh, float factor);

// Appends the parts of text between single-character separators.
void CommonSplitString(const std::string& text, const std::string& separator,
                       std::vector<std::string>& parts, bool skipEmpty);

// Triangles of the data set with points closer than 0.06 merged.
vtkSmartPointer<vtkPolyData> CommonMergePoints(vtkDataSet* data);
