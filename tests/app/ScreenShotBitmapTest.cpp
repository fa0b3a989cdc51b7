// The screenshot's bitmap file: header fields, row padding and order.
#include "app/ScreenShot.h"

#include "support/TempEnv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

std::uint32_t U32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

ScreenShot::Picture Numbered(int width, int height) {
    ScreenShot::Picture picture;
    picture.width = width;
    picture.height = height;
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
