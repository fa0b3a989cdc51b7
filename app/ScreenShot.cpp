/*
 * Lets the user drag a band over the 3D view and saves the pixels inside it as a 24-bit bitmap.
 * The drag is kept twice: display points decide which pixels are taken, world points where the
 * outline is drawn. UpdateDrag rebuilds the outline at once, so the world points have to be set
 * before it is called. EndDrag takes the outline away, copies the pixels through Capture and hands
 * them to SavePicture. Corners puts either pair of points in order, so a drag may run in any
 * direction.
 */
#include "app/ScreenShot.h"

#include "platform/fs.h"
#include "platform/ui.h"
#include "platform/window_gl.h"
#include "scene/CylinderActor.h"
#include "scene/vtkMyWin32OpenGLRenderWindow.h"

#include <vtkActor.h>
#include <vtkNew.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkSphereSource.h>

#include <algorithm>
#include <cstring>

namespace {

// Low byte first, as bitmap headers require; the string must already reach past at + 1.
void PutU16(std::string& out, std::size_t at, unsigned v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// Low byte first: 310, hex 136, is stored as the bytes 36 01 00 00.
void PutU32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

ScreenShot::ScreenShot() = default;

// Takes the outline out of the renderer, which would otherwise keep the actors alive and drawn.
ScreenShot::~ScreenShot() { RemoveRectangle(); }

void ScreenShot::SetFrameRect(int left, int top, int right, int bottom) {
    frameRect[0] = left;
    frameRect[1] = top;
    frameRect[2] = right;
    frameRect[3] = bottom;
}

void ScreenShot::SetStartWorldPoint(float x, float y, float z) {
    startWorld[0] = x;
    startWorld[1] = y;
    startWorld[2] = z;
}

void ScreenShot::SetEndWorldPoint(float x, float y, float z) {
    endWorld[0] = x;
    endWorld[1] = y;
    endWorld[2] = z;
}

// Both ends start at the same point, so a click without a move has no area and captures nothing.
void ScreenShot::BeginDrag(int x, int y) {
    RemoveRectangle();
    dragging = true;
    startDisplay[0] = endDisplay[0] = x;
    startDisplay[1] = endDisplay[1] = y;
}

void ScreenShot::UpdateDrag(int x, int y) {
    if (!dragging) return;
    endDisplay[0] = x;
    endDisplay[1] = y;
    BuildRectangle();
}

void ScreenShot::EndDrag() {
    if (dragging) {
        // The band is drawn a few pixels wide: taken away first, so only the
        // scene inside it goes into the picture.
        RemoveRectangle();
        const Picture picture = Capture();
        // A band without area captures nothing and asks nothing.
        if (picture.width > 0 && picture.height > 0) SavePicture(picture);
    }
    dragging = false;
}

// The actors are let go even without a renderer, so HasRectangle turns false in either case.
void ScreenShot::RemoveRectangle() {
    for (vtkSmartPointer<vtkActor>& line : lines) {
        if (!line) continue;
        if (renderer) renderer->RemoveActor(line);
        line = nullptr;
    }
}

// Gives the band as left, top, right, bottom on the screen, one pixel inside it. With frameRect
// {100, 50, 900, 650} and a drag from (10,200) to (110,100) the result is 117, 445, 215, 543.
// Without area it returns false and leaves rect untouched.
bool ScreenShot::GetScreenRegion(int rect[4]) const {
    const float a[3] = {float(startDisplay[0]), float(startDisplay[1]), 0.0f};
    const float b[3] = {float(endDisplay[0]), float(endDisplay[1]), 0.0f};
    float d1[3], d2[3];
    if (!Corners(a, b, d1, d2)) return false;
    // The window's frame is 6 pixels wide; display y counts up from the bottom.
    rect[0] = frameRect[0] + static_cast<int>(d1[0]) + 6 + 1;
    rect[1] = frameRect[3] - static_cast<int>(d1[1]) - 6 + 1;
    rect[2] = frameRect[0] + static_cast<int>(d2[0]) + 6 - 1;
    rect[3] = frameRect[3] - static_cast<int>(d2[1]) - 6 - 1;
    return true;
}

// The actor is returned without being added to a renderer; that is left to the caller.
vtkSmartPointer<vtkActor> ScreenShot::MakeSphereMarker(float x, float y, float z) {
    vtkNew<vtkSphereSource> sphere;
    sphere->SetRadius(5.0);
    sphere->SetCenter(x, y, z);
    vtkNew<vtkPolyDataMapper> mapper;
    mapper->SetInputConnection(sphere->GetOutputPort());
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    return actor;
}

// The four lines are made and removed together, so the first answers for all.
bool ScreenShot::HasRectangle() const { return lines[0] != nullptr; }

// Sorts two opposite corners into upper left and lower right, with y counting upwards: (5,2) and
// (1,9) become (1,9) and (5,2). Each z stays with the point that gave the x. Points level in x or
// y span no area and are refused.
bool ScreenShot::Corners(const float a[3], const float b[3], float c1[3], float c2[3]) {
    if (a[0] == b[0] || a[1] == b[1]) return false;
    const float* left = a[0] < b[0] ? a : b;
    const float* right = a[0] < b[0] ? b : a;
    c1[0] = left[0];
    c1[1] = std::max(a[1], b[1]);
    c1[2] = left[2];
    c2[0] = right[0];
    c2[1] = std::min(a[1], b[1]);
    c2[2] = right[2];
    return true;
}

void ScreenShot::BuildRectangle() {
    // Done before the test, so a band dragged back to no area also loses its old outline.
    RemoveRectangle();
    float c1[3], c2[3];
    if (!renderer || !Corners(startWorld, endWorld, c1, c2)) return;
    const float x1 = c1[0], y1 = c1[1], z1 = c1[2], x2 = c2[0], y2 = c2[1], z2 = c2[2];
    const Vector3f ends[4][2] = {
        {{x1, y1, z1}, {x2, y1, z2}},  // top
        {{x1, y2, z1}, {x2, y2, z2}},  // bottom
        {{x1, y2, z1}, {x1, y1, z1}},  // left
        {{x2, y2, z2}, {x2, y1, z2}},  // right
    };
    for (int i = 0; i < 4; ++i) {
        // Take adopts the reference that New returns; an ordinary assignment would add a second
        // one and leak the actor.
        lines[i] = vtkSmartPointer<CylinderActor>::Take(CylinderActor::New(ends[i][0], ends[i][1], 2.0f));
        lines[i]->GetProperty()->SetColor(0.6, 0.76, 0.96);
        renderer->AddActor(lines[i]);
    }
}

// Returns an empty picture when there is no suitable window, no frame or no area, and EndDrag then
// asks for no file name.
ScreenShot::Picture ScreenShot::Capture() const {
    Picture picture;
    const float a[3] = {float(startDisplay[0]), float(startDisplay[1]), 0.0f};
    const float b[3] = {float(endDisplay[0]), float(endDisplay[1]), 0.0f};
    float d1[3], d2[3];
    auto* window = renderer ? vtkMyWin32OpenGLRenderWindow::SafeDownCast(renderer->GetRenderWindow()) : nullptr;
    if (!window || !Corners(a, b, d1, d2)) return picture;
    // No screen to copy from: the panel's own frame, as it is shown.
    int frameWidth = 0, frameHeight = 0;
    const std::vector<unsigned char> frame = platform::GLGrabFrame(window->GetWindowHandle(), &frameWidth, &frameHeight);
    if (frame.empty()) return picture;
    // One pixel inside the band, in the panel's pixels (display y up), kept on the frame.
    int left = static_cast<int>(d1[0]) + 1, right = static_cast<int>(d2[0]) - 1;
    int top = static_cast<int>(d1[1]) - 1, bottom = static_cast<int>(d2[1]) + 1;
    // Rows bottom + 1 .. top, columns left .. right - 1.
    left = std::max(left, 0);
    // Bottom and right lie just outside the picture, top and left inside it. That is why the
    // limits are -1 and frameWidth here, but frameHeight - 1 and 0 for the others.
    bottom = std::max(bottom, -1);
    right = std::min(right, frameWidth);
    top = std::min(top, frameHeight - 1);
    // Corners (10,50) and (20,40) give left 11, right 19, top 49 and bottom 41, so 8 by 8 pixels.
    // A band two pixels wide comes out as 0 and is dropped.
    const int width = right - left, height = top - bottom;
    if (width <= 0 || height <= 0) return picture;

    picture.width = width;
    picture.height = height;
    picture.bgr.resize(static_cast<std::size_t>(width) * height * 3);
    // Bitmap rows run bottom-up; the frame's rows top-down.
    for (int row = 0; row < height; ++row) {
        const int displayY = bottom + 1 + row;
        // Turns the upward count into a frame row: with a frame 100 high, display row 42 is read
        // from row 57.
        const unsigned char* in = frame.data() + (static_cast<std::size_t>(frameHeight - 1 - displayY) * frameWidth + left) * 3;
        std::uint8_t* out = picture.bgr.data() + static_cast<std::size_t>(row) * width * 3;
        for (int col = 0; col < width; ++col, in += 3, out += 3) {
            // The frame holds red first, the bitmap blue first.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    return picture;
}

// Rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16. The buffer
// starts as zeros, which fills the padding and the header fields not set below.
std::string ScreenShot::EncodeBitmap(const Picture& picture) {
    const std::uint32_t rowBytes = ((24u * picture.width + 31u) / 32u) * 4u;
    const std::uint32_t imageSize = rowBytes * picture.height;
    std::string out(54 + imageSize, '\0');
    out[0] = 'B';
    out[1] = 'M';
    PutU32(out, 2, 54 + imageSize);
    PutU32(out, 10, 54);
    PutU32(out, 14, 40);
    PutU32(out, 18, static_cast<std::uint32_t>(picture.width));
    // A positive height declares the rows bottom-up, the order in which Capture fills them.
    PutU32(out, 22, static_cast<std::uint32_t>(picture.height));
    PutU16(out, 26, 1);
    PutU16(out, 28, 24);
    for (int row = 0; row < picture.height; ++row)
        std::memcpy(&out[54 + static_cast<std::size_t>(row) * rowBytes],
                    picture.bgr.data() + static_cast<std::size_t>(row) * picture.width * 3,
                    static_cast<std::size_t>(picture.width) * 3);
    return out;
}

bool ScreenShot::WriteBitmap(const std::string& path, const Picture& picture, std::string* error) {
    return files::ReplaceFile(path, EncodeBitmap(picture), error);
}

// Cancelling the dialog writes nothing. A failed write is shown with the chosen path, and with the
// reason if one was given.
void ScreenShot::SavePicture(const Picture& picture) {
    FileDialog dialog(false, "bmp", kDefaultName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFileFilter);
    if (dialog.DoModal() != IDOK) return;
    std::string error;
    if (!WriteBitmap(dialog.GetPathName(), picture, &error))
        AppMessageBox(kWriteFailedText + dialog.GetPathName() + (error.empty() ? "" : "\n" + error),
                      MB_OK | MB_ICONWARNING);
}
