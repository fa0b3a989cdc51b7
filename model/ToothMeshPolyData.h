// The crown mesh of one tooth (float points, triangles, white "RGB" point
// colours) together with the tooth's local frame, and its byte form inside
// the tooth data file: points, triangle ids, then the 48-byte frame.
#pragma once

#include <vtkNew.h>
#include <vtkPolyData.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ToothLocalFrame;
class vtkDataSet;
class vtkMatrix4x4;

class ToothMeshPolyData : public vtkPolyData {
public:
    static ToothMeshPolyData* New();
    vtkTypeMacro(ToothMeshPolyData, vtkPolyData);

    // The tooth's local frame; owned by the mesh.
    vtkNew<ToothLocalFrame> Frame;

    // 12 x points + 12 x triangles + 48, computed wide so that no count
    // can overflow it.
    static std::int64_t BlobSizeFor(std::int64_t points, std::int64_t triangles);
    std::int64_t GetBlobSize();

    // The blob of the mesh with its points carried through `pointTransform`
    // (none: as stored) and `frame` written as the frame (none: Frame).
    // Empty when a cell is not a triangle or an id does not fit int32.
    std::vector<char> PackBlob(vtkMatrix4x4* pointTransform = nullptr,
                               const ToothLocalFrame* frame = nullptr);

    // No crown is larger than a tooth: the largest extent, in mm, along any
    // axis of the file. Collision buffers are sized for crowns within it.
    static constexpr double kMaxCrownExtent = 40.0;

    // Rebuilds the mesh from a blob of exactly BlobSizeFor(points, triangles)
    // bytes. Refuses (false, `error` set, mesh unchanged) a short blob, a
    // negative count, a point id outside 0..points-1, a value that is not a
    // finite number, a crown larger than kMaxCrownExtent or a frame that is
    // not usable (see ToothLocalFrame::IsSoundRecord).
    bool UnpackBlob(const char* blob, std::size_t size, int points, int triangles,
                    std::string* error = nullptr);

protected:
    ToothMeshPolyData();
    ~ToothMeshPolyData() override;

private:
    ToothMeshPolyData(const ToothMeshPolyData&) = delete;
    void operator=(const ToothMeshPolyData&) = delete;
};

// Gives the data set a new "RGB" point array (unsigned char, 3 components,
// every point white) and makes it the active scalars.
void AddWhiteRgbScalars(vtkDataSet* data);
