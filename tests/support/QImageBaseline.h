// The image-baseline check (ImageBaseline.h) for pictures Qt makes: a widget's
// grab, an OpenGL widget's frame buffer. Programs that use it link Qt5::Gui
// and testsupport_render.
#pragma once

#include "support/ImageBaseline.h"

#include <QImage>

#include <vtkImageData.h>
#include <vtkNew.h>

#include <cstring>
#include <string>

namespace testsupport {

inline ::testing::AssertionResult QImageMatchesBaseline(const QImage& picture, const std::string& name,
                                                        double tolerance = kBaselineTolerance) {
    if (picture.isNull()) return ::testing::AssertionFailure() << name << ": no picture";
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    vtkNew<vtkImageData> image;
    image->SetDimensions(rgb.width(), rgb.height(), 1);
    image->AllocateScalars(VTK_UNSIGNED_CHAR, 3);
    // VTK counts rows from the bottom, Qt from the top.
    const auto bytes = static_cast<std::size_t>(rgb.width()) * 3;
    for (int row = 0; row < rgb.height(); ++row)
        std::memcpy(image->GetScalarPointer(0, rgb.height() - 1 - row, 0), rgb.constScanLine(row), bytes);
    return ImageMatchesBaseline(image, name, tolerance);
}

}  // namespace testsupport
