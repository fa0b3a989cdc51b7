// What the maintenance window's "显示buf面" draws for one collision buffer of
// a tooth: where the buffer's top face lies in the scene, and the lines and
// points of the tooth's last search for the buffers facing its neighbours.
#pragma once

#include <vtkSmartPointer.h>

class CollToothType;
class vtkPolyData;

// The face as two triangles and its outline; then, for each neighbour that
// exists (toward the next tooth of the arch, toward the previous one), the
// line from the tooth's centre to that neighbour's centre and a ball of
// radius 0.5 where that line crossed the facing buffer's face. Null when the
// state has no buffer of that number or has not built it.
vtkSmartPointer<vtkPolyData> BufferFaceGeometry(const CollToothType& record, int buffer, bool hasNext,
                                                bool hasPrevious);
