// The frame an OpenGL window shows, drawn again, as an image (rows top-down).
#pragma once

#include "platform/window.h"
#include "platform/window_gl.h"

#include <QImage>
#include <QWidget>

#include <vector>

namespace testsupport {

inline QImage SurfaceFrame(const QWidget* widget) {
    int width = 0, height = 0;
    const std::vector<unsigned char> rgb = platform::GLGrabFrame(platform::HandleOf(widget), &width, &height);
    if (rgb.empty()) return QImage();
    return QImage(rgb.data(), width, height, width * 3, QImage::Format_RGB888).convertToFormat(QImage::Format_RGB32);
}

}  // namespace testsupport
