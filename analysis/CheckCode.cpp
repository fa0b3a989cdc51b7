/*
 * Builds a digit string from a jaw, a case id and a step number, then reduces its last three
 * digits to an index below kModulus.
 */
#include "analysis/CheckCode.h"

#include "core/PathInfo.h"

void CheckCode::Build(const PathInfo& info) {
    const BarCodeInfo& bar = info.GetBarCodeInfo();
    const std::string id = bar.GetCaseId();
    int d[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5 && i < static_cast<int>(id.size()); ++i)
        d[i] = id[i] >= '0' && id[i] <= '9' ? id[i] - '0' : 0;
    const int step = bar.GetNumber();
    const int u = step % 10, t = step / 10;
    int a = u, b = t;
    if (a == b) a -= kEqualDigitsStep, b += kEqualDigitsStep;
    const bool lower = bar.IsLowerJaw();
    // Step 33 gives a = 2 and b = 4: a lower jaw adds 5 at even positions and 7 at odd ones, an
    // upper jaw the reverse.
    for (int i = 0; i < 5; ++i) d[i] += (i % 2 == 0) == lower ? u + a : u + b;

    code.assign(1, lower ? '1' : '0');
    // A value below 0 has no decimal digit: it is written as its ten's complement.
    for (int v : d) code += v < 0 ? std::to_string(v + 10) : std::to_string(v);
    const std::string last = code.size() >= 3 ? code.substr(code.size() - 3) : code;
    wordIndex = std::stoi(last) % kModulus;
}
