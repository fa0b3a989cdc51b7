// The screenshot's bitmap file: header fields, row padding and order.
#include "app/ScreenShot.h"

#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <vtkActor.h>

#include <cstdint>
#include <cstring>

namespace {

// Checks ScreenShot without opening a window: encoded bitmaps are compared byte for byte with a
// known picture, and drags are turned into screen rectangles. The bitmap tests build their input
// with Numbered and read header fields back through U32, which copies four bytes in the host's own
// order, so the expected values hold on a little-endian machine. The region test sets the frame
// first, then begins and updates the drag, because the rectangle is worked out from all three.
std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

ScreenShot::Picture Numbered(int width, int height) {
    ScreenShot::Picture picture;
    picture.width = width;
    picture.height = height;
    // Bytes count up from 1, so a swapped or shifted byte shows. The largest case, 5 by 2, ends at
    // 30, so no pixel byte is zero and none can pass for padding.
    for (int i = 0; i < width * height * 3; ++i) picture.bgr.push_back(static_cast<std::uint8_t>(i + 1));
    return picture;
}

}  // namespace

TEST(ScreenShotBitmap, HeaderAndPaddedRowsFollowTheWidth) {
    const struct {
        int width, height, rowBytes;
    } cases[] = {{1, 1, 4}, {2, 3, 8}, {3, 2, 12}, {4, 1, 12}, {5, 2, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const ScreenShot::Picture picture = Numbered(c.width, c.height);
        const std::string bytes = ScreenShot::EncodeBitmap(picture);
        ASSERT_EQ(bytes.size(), 54u + static_cast<std::size_t>(c.rowBytes) * c.height);
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        EXPECT_EQ(U32(bytes, 2), bytes.size());
        EXPECT_EQ(U32(bytes, 6), 0u);
        EXPECT_EQ(U32(bytes, 10), 54u);
        EXPECT_EQ(U32(bytes, 14), 40u);
        EXPECT_EQ(U32(bytes, 18), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(U32(bytes, 22), static_cast<std::uint32_t>(c.height));
        EXPECT_EQ(bytes[26], 1);
        EXPECT_EQ(bytes[28], 24);
        for (int at = 30; at < 54; ++at) EXPECT_EQ(bytes[at], 0) << at;
        // Each row's pixels, then zeros up to the row's 4-byte boundary.
        for (int row = 0; row < c.height; ++row) {
            const std::size_t start = 54 + static_cast<std::size_t>(row) * c.rowBytes;
            // Rows are expected in the order bgr holds them. With the positive height in the
            // header, a BMP reader takes the first one as the bottom row.
            EXPECT_EQ(0, std::memcmp(&bytes[start], picture.bgr.data() + row * c.width * 3, c.width * 3));
            for (int pad = c.width * 3; pad < c.rowBytes; ++pad) EXPECT_EQ(bytes[start + pad], 0);
        }
    }
}

TEST(ScreenShotBitmap, AFailedWriteIsReported) {
    testsupport::TempFolder folder;
    std::string error;
    EXPECT_FALSE(ScreenShot::WriteBitmap(folder / "missing/shot.bmp", Numbered(2, 2), &error));
    EXPECT_TRUE(ScreenShot::WriteBitmap(folder / "shot.bmp", Numbered(2, 2), &error)) << error;
}

// The screen region a drag names, worked out from the window's frame: a
// drag either way names the same region; a drag without area names none.
TEST(ScreenShotRegion, EitherDragNamesTheRegionOnePixelInsideTheBand) {
    struct Drag {
        int from[2], to[2];
        bool region;
    };
    // Left, top, right, bottom: 117, 445, 215, 543. Drag y counts upwards from the frame's bottom
    // edge at 650, so the larger y, 200, gives the top.
    const int expected[4] = {100 + 10 + 7, 650 - 200 - 5, 100 + 110 + 5, 650 - 100 - 7};
    for (const Drag& d : {Drag{{10, 200}, {110, 100}, true}, Drag{{110, 100}, {10, 200}, true},
                          Drag{{10, 100}, {110, 200}, true}, Drag{{10, 200}, {10, 100}, false},
                          Drag{{10, 200}, {110, 200}, false}}) {
        ScreenShot shot;
        shot.SetFrameRect(100, 50, 900, 650);
        shot.BeginDrag(d.from[0], d.from[1]);
        shot.UpdateDrag(d.to[0], d.to[1]);
        // The -1 preset shows that a refused region leaves rect[0] untouched.
        int rect[4] = {-1, -1, -1, -1};
        ASSERT_EQ(shot.GetScreenRegion(rect), d.region) << d.from[0] << "," << d.from[1];
        if (d.region)
            for (int i = 0; i < 4; ++i) EXPECT_EQ(rect[i], expected[i]) << i;
        else
            EXPECT_EQ(rect[0], -1);
    }
}

TEST(ScreenShotRegion, TheWorldPointsAndTheMarkerSphere) {
    ScreenShot shot;
    shot.SetStartWorldPoint(1.5f, -2.0f, 3.0f);
    shot.SetEndWorldPoint(4.0f, 5.0f, -6.0f);
    EXPECT_EQ(shot.GetStartWorldPoint()[1], -2.0f);
    EXPECT_EQ(shot.GetEndWorldPoint()[2], -6.0f);
    vtkSmartPointer<vtkActor> marker = ScreenShot::MakeSphereMarker(10.0f, 20.0f, 30.0f);
    double b[6];
    marker->GetBounds(b);
    // The poles lie on the sphere; the sides a little inside it.
    EXPECT_NEAR(b[4], 25.0, 1e-4);
    EXPECT_NEAR(b[5], 35.0, 1e-4);
    EXPECT_NEAR((b[0] + b[1]) / 2, 10.0, 1e-4);
    EXPECT_NEAR((b[2] + b[3]) / 2, 20.0, 1e-4);
    EXPECT_GT(b[1] - b[0], 9.0);
}
