// Interpolating one gum section curve, and skinning one jaw's gum surface
// (60 section curves of 15 points, 30 x 140 grid).
#include "core/NurbsCurve.h"
#include "core/NurbsSkinningSurface.h"

#include <vtkPolyData.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kSectionPoints = 15;
constexpr int kSections = 60;

// Section k of an arch-shaped gum: a profile from the front base line over the
// crest to the back base line, placed around a parabola.
std::vector<float> SectionPoints(int k) {
    const float s = -1.0f + 2.0f * k / (kSections - 1);
    const float ax = 25.0f * s, ay = 20.0f * (1.0f - s * s);
    const float nx = 2.0f * s * 20.0f / 25.0f, ny = 1.0f;  // outward normal, unnormalised
    const float len = std::sqrt(nx * nx + ny * ny);
    std::vector<float> pts;
    for (int i = 0; i < kSectionPoints; ++i) {
        const float u = static_cast<float>(i) / (kSectionPoints - 1);
        const float across = -6.0f + 12.0f * u;
        const float height = 8.0f * std::sin(3.14159265f * u) + 0.5f * std::sin(5.0f * s + 7.0f * u);
        pts.push_back(ax + across * nx / len);
        pts.push_back(ay + across * ny / len);
        pts.push_back(height);
    }
    return pts;
}

std::unique_ptr<NurbsCurve> SectionCurve(const std::vector<float>& pts) {
    auto curve = std::make_unique<NurbsCurve>();
    for (int i = 0; i < kSectionPoints; ++i)
        curve->AddControlPoint(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
    curve->SetInterpolating(true);
    curve->Interpolate();
    return curve;
}

void BM_InterpolateSectionCurve(benchmark::State& state) {
    const auto pts = SectionPoints(17);
    for (auto _ : state) {
        auto curve = SectionCurve(pts);
        benchmark::DoNotOptimize(curve->GetControlPoint(7)->x);
    }
}
BENCHMARK(BM_InterpolateSectionCurve)->Unit(benchmark::kMicrosecond);

void BM_InterpolateAndSampleSectionCurve(benchmark::State& state) {
    const auto pts = SectionPoints(17);
    for (auto _ : state) {
        auto curve = SectionCurve(pts);
        curve->SetSampleCount(130);
        curve->BuildSampleTable();
        benchmark::DoNotOptimize(curve->GetSampleTable());
    }
}
BENCHMARK(BM_InterpolateAndSampleSectionCurve)->Unit(benchmark::kMicrosecond);

std::vector<std::unique_ptr<NurbsCurve>> JawSections() {
    std::vector<std::unique_ptr<NurbsCurve>> sections;
    for (int k = 0; k < kSections; ++k) sections.push_back(SectionCurve(SectionPoints(k)));
    return sections;
}

// Build and sample grid: the skin of one jaw from ready section curves.
void SkinJaw(NurbsSkinningSurface& surface, const std::vector<std::unique_ptr<NurbsCurve>>& sections) {
    for (const auto& s : sections) surface.AddSectionCurve(s.get());
    surface.SetGridSize(30, 140);
    surface.Build();
    surface.BuildSampleGrid();
}

void BM_SkinJaw(benchmark::State& state) {
    const auto sections = JawSections();
    for (auto _ : state) {
        NurbsSkinningSurface surface;
        SkinJaw(surface, sections);
        benchmark::DoNotOptimize(surface.GetGridPoints());
    }
}
BENCHMARK(BM_SkinJaw)->Unit(benchmark::kMicrosecond);

// The same with the triangle mesh of the output.
void BM_SkinJawWithMesh(benchmark::State& state) {
    const auto sections = JawSections();
    for (auto _ : state) {
        NurbsSkinningSurface surface;
        SkinJaw(surface, sections);
        vtkSmartPointer<vtkPolyData> mesh = surface.BuildOutput();
        benchmark::DoNotOptimize(mesh.Get());
    }
}
BENCHMARK(BM_SkinJawWithMesh)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
