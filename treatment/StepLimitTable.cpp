/*
 * Keeps eight optional rows in one flat array, the row of a pair and quantity at pair * 2 + k, and
 * turns each lookup into a usable step. Setters and row pointers refuse the same out-of-range
 * indices.
 */
#include "treatment/StepLimitTable.h"

#include <cmath>

float UsableStep(float step, float fallback) {
    // Infinity passes the > 0 test, so the finite test is needed as well.
    return std::isfinite(step) && step > 0.0f ? step : fallback;
}

void StepLimitTable::Clear() {
    for (auto& row : limitRows) row.reset();
    startStepCount = finishStepCount = auxStepCount = 0;
    version = 1.0f;
}

void StepLimitTable::SetRow(int pair, int k, std::unique_ptr<float[]> row) {
    if (pair < 0 || pair > 3 || k < 0 || k > 1) return;
    limitRows[pair * 2 + k] = std::move(row);
}

float* StepLimitTable::RowPtr(int pair, int k) const {
    if (pair < 0 || pair > 3 || k < 0 || k > 1) return nullptr;
    return limitRows[pair * 2 + k].get();
}

float StepLimitTable::Limit(int pair, int k, int tooth) const {
    const float fallback = k == 0 ? kDefaultLinear : kDefaultAngular;
    const float* row = RowPtr(pair, k);
    if (row == nullptr) return fallback;
    // A row ends at index 31, so tooth 32 has to be redirected before the range check below, which
    // would give it the default.
    if (tooth == kRowLength) tooth = 17;
    if (tooth < 0 || tooth >= kRowLength) return fallback;
    return UsableStep(row[tooth], fallback);
}

void StepLimitTable::SetDefaultRowsB() {
    auto lin = std::make_unique<float[]>(kRowLength);
    auto ang = std::make_unique<float[]>(kRowLength);
    for (int i = 0; i < kRowLength; ++i) {
        lin[i] = kDefaultLinear;
        ang[i] = kDefaultAngular;
    }
    SetRowB(0, std::move(lin));
    SetRowB(1, std::move(ang));
}
