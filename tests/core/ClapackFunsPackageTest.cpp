/*
 * Tests matrix inversion and the matrix-vector product on float arrays stored by rows. Small cases
 * worked by hand fix the layout, singular input checks the returned flag, and random systems run
 * the two operations against each other. Inversion overwrites its argument, so a caller who still
 * needs the matrix has to copy it first.
 */
#include "core/ClapackFunsPackage.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

TEST(ClapackFunsPackage, InvertsRowMajorMatricesInPlace) {
    float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_TRUE(ClapackFunsPackage::InvertMatrix(identity, 3));
    EXPECT_EQ(std::vector<float>(identity, identity + 9),
              (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    // The row-major inverse, not its transpose ([-2 1.5; 1 -0.5]).
    float m[4] = {1, 2, 3, 4};
    // The determinant is 1*4 - 2*3 = -2, so the inverse is [4 -2; -3 1] divided by -2, which is
    // [-2 1; 1.5 -0.5].
    ASSERT_TRUE(ClapackFunsPackage::InvertMatrix(m, 2));
    EXPECT_NEAR(m[0], -2.0f, 1e-6);
    EXPECT_NEAR(m[1], 1.0f, 1e-6);
    EXPECT_NEAR(m[2], 1.5f, 1e-6);
    EXPECT_NEAR(m[3], -0.5f, 1e-6);
}

TEST(ClapackFunsPackage, ProductIsMatrixTimesVectorAndOverwritesY) {
    const float m[4] = {1, 2, 3, 4};
    const float x[2] = {1, 1};
    float y[2] = {123456.0f, -9e30f};  // garbage: the product overwrites it
    // By rows this is 1 + 2 = 3 and 3 + 4 = 7.
    ClapackFunsPackage::MatrixVectorProduct(m, 2, 2, x, y);
    EXPECT_EQ(y[0], 3.0f);  // the transposed product would give (4, 6)
    EXPECT_EQ(y[1], 7.0f);
}

TEST(ClapackFunsPackage, SingularMatricesAreReported) {
    float rank1[4] = {1, 2, 2, 4};
    EXPECT_FALSE(ClapackFunsPackage::InvertMatrix(rank1, 2));
    float zeroRow[9] = {1, 2, 3, 0, 0, 0, 4, 5, 6};
    EXPECT_FALSE(ClapackFunsPackage::InvertMatrix(zeroRow, 3));
    // Order 0 is refused as well, so a caller gets false and not an empty success.
    EXPECT_FALSE(ClapackFunsPackage::InvertMatrix(zeroRow, 0));
    // Rank 1 in exact arithmetic, but elimination leaves rounding noise
    // instead of an exact zero pivot.
    float nearly[9] = {0.1f, 0.7f, 0.3f, 0.3f, 2.1f, 0.9f, 0.5f, 1.1f, 0.2f};
    // The second row is three times the first, so this mix of both makes the last row a multiple
    // of the first too. Testing pivots for exact zero would miss it; a tolerance is needed.
    for (int c = 0; c < 3; ++c) nearly[6 + c] = nearly[c] / 3.0f + nearly[3 + c] / 7.0f;
    EXPECT_FALSE(ClapackFunsPackage::InvertMatrix(nearly, 3));
}

TEST(ClapackFunsPackage, InverseTimesMatrixIsIdentityForLargerSystems) {
    // The fixed seed makes the generator repeat the same sequence on every run.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int n : {3, 17, 60}) {
        std::vector<float> a(static_cast<size_t>(n) * n);
        // Adding n on the diagonal keeps the matrix far from singular: for n = 3 the diagonal lies
        // between 2 and 4, while the two other entries of a row are at most 1 in size.
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) a[r * n + c] = value(rng) + (r == c ? n : 0.0f);
        std::vector<float> inv = a;
        ASSERT_TRUE(ClapackFunsPackage::InvertMatrix(inv.data(), n));
        // Column c of A times the inverse, through the product operation.
        std::vector<float> column(n), result(n);
        // The inverse times column c of A must give column c of the identity. Columns are not
        // contiguous in row-major storage, so each is gathered into its own vector first.
        for (int c = 0; c < n; ++c) {
            for (int r = 0; r < n; ++r) column[r] = a[r * n + c];
            ClapackFunsPackage::MatrixVectorProduct(inv.data(), n, n, column.data(), result.data());
            for (int r = 0; r < n; ++r)
                EXPECT_NEAR(result[r], r == c ? 1.0f : 0.0f, 1e-5) << "n=" << n << " r=" << r;
        }
    }
}
