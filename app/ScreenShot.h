// The rubber-band capture of the working panel: while its capture mode is on
// a left drag draws a rectangle in the overlay, and the release saves the
// panel's picture inside it as a 24-bit BMP file the user names. One tool per
// open case.
#pragma once

#include <vtkSmartPointer.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class vtkActor;
class vtkRenderer;

class ScreenShot {
public:
    static constexpr const char* kFileFilter = "Files (*.bmp)|*.bmp|";
    static constexpr const char* kDefaultName = "未命名";
    static constexpr const char* kWriteFailedText = "The picture could not be saved:\n";

    // A captured region: rows bottom-up, three bytes each (blue, green, red).
    struct Picture {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> bgr;
    };

    ScreenShot();
    virtual ~ScreenShot();
    ScreenShot(const ScreenShot&) = delete;
    ScreenShot& operator=(const ScreenShot&) = delete;

    // The overlay renderer: the band is drawn there and the picture read from its window.
    void SetRenderer(vtkRenderer* target) { renderer = target; }
    bool IsCaptureMode() const { return captureMode; }
    void SetCaptureMode(bool on) { captureMode = on; }
    void SetFrameRect(int left, int top, int right, int bottom);
    void SetStartWorldPoint(float x, float y, float z);
    void SetEndWorldPoint(float x, float y, float z);
    // The press and the present drag point on the focal plane.
    const float* GetStartWorldPoint() const { return startWorld; }
    const float* GetEndWorldPoint() const { return endWorld; }
    // The screen rectangle (left, top, right, bottom) the capture copies:
    // one pixel inside the band, from the main window's rectangle and the
    // band's display corners. False, rect untouched, when the band has no area.
    bool GetScreenRegion(int rect[4]) const;
    // A sphere of radius 5 at a point, for marking one while testing a
    // capture; added to no renderer.
    static vtkSmartPointer<vtkActor> MakeSphereMarker(float x, float y, float z);

    void BeginDrag(int x, int y);
    void UpdateDrag(int x, int y);
    // Captures when a drag was under way, the band taken away first.
    void EndDrag();
    void RemoveRectangle();
    bool IsDragging() const { return dragging; }
    bool HasRectangle() const;

    // The picture one pixel inside the band; empty when the band has no area.
    Picture Capture() const;
    // The file as the BMP layout: 54-byte header, no colour table, 24 bits per
    // pixel, rows padded to 4 bytes.
    static std::string EncodeBitmap(const Picture& picture);
    // Written through a temporary file; false (and why) when it failed.
    static bool WriteBitmap(const std::string& path, const Picture& picture, std::string* error = nullptr);

private:
    // First corner: smaller X, larger Y; second: larger X, smaller Y. False
    // when the points share an X or a Y.
    static bool Corners(const float a[3], const float b[3], float c1[3], float c2[3]);
    void BuildRectangle();
    void SavePicture(const Picture& picture);

    std::array<vtkSmartPointer<vtkActor>, 4> lines;  // top, bottom, left, right
    vtkRenderer* renderer = nullptr;  // not owned
    bool captureMode = false;
    float startWorld[3] = {};
    float endWorld[3] = {};
    bool dragging = false;
    int startDisplay[2] = {};
    int endDisplay[2] = {};
    int frameRect[4] = {};
};
