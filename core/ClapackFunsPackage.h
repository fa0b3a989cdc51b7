// Thin layer over single-precision LAPACK and BLAS: in-place inversion of a
// square matrix and the product of a square matrix with a vector.
//
// Matrices are row-major float arrays (element (r, c) at r * n + c). LAPACK
// reads them as column-major, that is as the transpose; both operations rely
// on that and need no copy or transposition.
#pragma once

class ClapackFunsPackage {
public:
    virtual ~ClapackFunsPackage() = default;

    // Replaces the n x n matrix by its inverse. Returns false when the matrix
    // is singular, numerically (a pivot no larger than n * FLT_EPSILON times
    // its largest entry) or exactly, or n is not positive; the array then holds
    // LU factors and must not be used as an inverse.
    static bool InvertMatrix(float* matrix, int n);

    // y = matrix . x for a row-major matrix; y is overwritten. Every caller
    // passes rows == columns.
    static void MatrixVectorProduct(const float* matrix, int rows, int columns, const float* x,
                                    float* y);
};
