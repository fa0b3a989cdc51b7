#include "core/ClapackFunsPackage.h"

#include <cblas.h>

#include <cfloat>
#include <cmath>
#include <vector>

extern "C" {
// Reference LAPACK, every argument by reference, column-major storage.
void sgetrf_(const int* m, const int* n, float* a, const int* lda, int* ipiv, int* info);
void sgetri_(const int* n, float* a, const int* lda, const int* ipiv, float* work,
             const int* lwork, int* info);
}

bool ClapackFunsPackage::InvertMatrix(float* matrix, int n) {
    if (n <= 0 || matrix == nullptr) return false;
    float largest = 0.0f;
    for (int i = 0; i < n * n; ++i) largest = std::fmax(largest, std::fabs(matrix[i]));
    std::vector<int> pivots(static_cast<size_t>(n));
    int info = 0;
    sgetrf_(&n, &n, matrix, &n, pivots.data(), &info);
    // A zero pivot leaves U singular: SGETRI would divide by it. A pivot at the
    // level of rounding noise means the same in exact arithmetic (two equal
    // rows rarely cancel to exactly 0), and its inverse would be garbage.
    if (info != 0 || !(largest > 0.0f)) return false;
    const float noise = static_cast<float>(n) * FLT_EPSILON * largest;
    for (int i = 0; i < n; ++i)
        if (!(std::fabs(matrix[i * n + i]) > noise)) return false;

    float optimal = 0.0f;
    const int query = -1;
    sgetri_(&n, matrix, &n, pivots.data(), &optimal, &query, &info);
    int lwork = static_cast<int>(optimal);
    if (info != 0 || lwork < n) lwork = n;  // n is SGETRI's minimum
    std::vector<float> work(static_cast<size_t>(lwork));
    sgetri_(&n, matrix, &n, pivots.data(), work.data(), &lwork, &info);
    return info == 0;
}

void ClapackFunsPackage::MatrixVectorProduct(const float* matrix, int rows, int columns,
                                             const float* x, float* y) {
    if (rows <= 0 || columns <= 0) return;
    // The row-major matrix seen column-major is its transpose; multiplying by
    // the transpose of that gives matrix . x.
    cblas_sgemv(CblasColMajor, CblasTrans, columns, rows, 1.0f, matrix, rows, x, 1, 0.0f, y, 1);
}
