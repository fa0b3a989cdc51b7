// Per-tooth step limits: a linear (mm) and an angular (degree) limit per step
// for each tooth number, in pairs A (first steps), B (middle), C (last steps)
// and D (carried, never read), plus the counts of leading and closing steps.
#pragma once

#include <array>
#include <memory>

class StepLimitTable {
public:
    static constexpr int kRowLength = 32;
    // What a tooth is counted with when its limit is missing or unusable.
    static constexpr float kDefaultLinear = 0.2f;
    static constexpr float kDefaultAngular = 1.0f;

    StepLimitTable() = default;
    virtual ~StepLimitTable() = default;
    StepLimitTable(StepLimitTable&&) = default;
    StepLimitTable& operator=(StepLimitTable&&) = default;

    void Clear();

    // Quantity k: 0 linear, 1 angular. Rows are indexed by tooth number;
    // tooth 32, which has no entry, takes the limits of tooth 17 (its
    // counterpart at the other end of the lower jaw). A missing row, a limit
    // of zero or below, or one that is not finite, gives the pair-B default,
    // so that every count divides by a positive step.
    float GetRowA(int k, int tooth) const { return Limit(0, k, tooth); }
    float GetRowB(int k, int tooth) const { return Limit(1, k, tooth); }
    float GetRowC(int k, int tooth) const { return Limit(2, k, tooth); }

    // The table takes the row (kRowLength floats).
    void SetRowA(int k, std::unique_ptr<float[]> row) { SetRow(0, k, std::move(row)); }
    void SetRowB(int k, std::unique_ptr<float[]> row) { SetRow(1, k, std::move(row)); }
    void SetRowC(int k, std::unique_ptr<float[]> row) { SetRow(2, k, std::move(row)); }
    void SetRowD(int k, std::unique_ptr<float[]> row) { SetRow(3, k, std::move(row)); }
    float* GetRowPtrA(int k) const { return RowPtr(0, k); }
    float* GetRowPtrB(int k) const { return RowPtr(1, k); }
    float* GetRowPtrC(int k) const { return RowPtr(2, k); }
    float* GetRowPtrD(int k) const { return RowPtr(3, k); }

    // pair 0-3 (A-D), quantity k
    void SetRow(int pair, int k, std::unique_ptr<float[]> row);
    float* RowPtr(int pair, int k) const;
    float Limit(int pair, int k, int tooth) const;
    // New pair-B rows of the defaults (0.2 mm, 1.0 degree).
    void SetDefaultRowsB();

    float version = 1.0f;
    int startStepCount = 0;
    int finishStepCount = 0;
    int auxStepCount = 0;

private:
    std::array<std::unique_ptr<float[]>, 8> limitRows;
};

// A positive finite step, else the fallback.
float UsableStep(float step, float fallback);
