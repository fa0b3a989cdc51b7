// Height buffers: building one tooth's buffers and comparing two teeth, the
// work every tooth move repeats for the moved pairs.
#include "collision/CollBufferType.h"
#include "collision/CollToothType.h"
#include "support/CrownFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// A crown of about 10 x 10 mm with a domed top; grid cells per side as given
// (70 gives about 20,000 triangles, a typical scanned crown).
std::unique_ptr<crowns::TestCrown> Dome(int grid) {
    return crowns::MakeBox(-5, 5, -5, 5, 0, 6, grid, grid, [](double x, double y) {
        return 6.0 + 2.0 * std::cos(0.3 * x) * std::cos(0.3 * y);
    });
}

void BM_BuildHeightBuffer(benchmark::State& state) {
    auto crown = Dome(static_cast<int>(state.range(0)));
    const float step = static_cast<float>(state.range(1)) / 10.0f;
    CollBufferType buffer;
    buffer.setSteps(step, step);
    for (auto _ : state) {
        buffer.markDirty();
        buffer.build(crown.get(), FrameType());
        benchmark::DoNotOptimize(buffer.getCells().data());
    }
    state.counters["triangles"] = static_cast<double>(crown->triangles.size());
    state.counters["cells"] = buffer.getXNum() * buffer.getYNum();
}
BENCHMARK(BM_BuildHeightBuffer)->Args({70, 1})->Args({70, 3})->Args({140, 1})->Unit(benchmark::kMillisecond);

// All buffers of one tooth: 5 quick directions at 0.1, or the 73-entry table at 0.3.
void BM_BuildToothState(benchmark::State& state) {
    auto crown = Dome(70);
    crowns::FakeEngine engine;
    const int count = static_cast<int>(state.range(0));
    if (count == 73) {
        engine.mode = 2;
        engine.table.push_back({0, 0});
        for (double elevation : {60.0, 90.0, 120.0})
            for (int a = 0; a < 24; ++a) engine.table.push_back({15.0 * a, elevation});
    }
    for (auto _ : state) {
        CollToothType tooth(count, crown.get());
        tooth.setMouth(&engine);
        tooth.update();
        benchmark::DoNotOptimize(tooth.getBuffer(0));
    }
}
BENCHMARK(BM_BuildToothState)->Arg(5)->Arg(73)->Unit(benchmark::kMillisecond);

// One pair test: two domes facing each other, their tops 0.2 apart.
void BM_CompareBuffers(benchmark::State& state) {
    const float step = static_cast<float>(state.range(0)) / 10.0f;
    crowns::FakeEngine engine;
    auto a = Dome(70), b = Dome(70);
    a->id = 8;
    b->id = 25;
    CollToothType ta(5, a.get()), tb(5, b.get());
    for (CollToothType* t : {&ta, &tb}) {
        t->setMouth(&engine);
        for (int i = 0; i < 5; ++i) t->getBuffer(i)->setSteps(step, step);
        t->update();
    }
    FrameType flip;
    flip.rotateX(180.0);
    const FrameType facing = crowns::Shift(0, 0, 16.2) * flip;
    CollPairList pairs;
    for (auto _ : state) {
        const bool found = ta.getBuffer(2)->compare(*tb.getBuffer(2), facing, pairs, FrameType());
        benchmark::DoNotOptimize(found);
    }
    state.counters["cells"] = tb.getBuffer(2)->getXNum() * tb.getBuffer(2)->getYNum();
}
BENCHMARK(BM_CompareBuffers)->Arg(1)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
