/*
 * Decides whether a drawn picture passes against its stored PNG. MatchesBaseline renders a window,
 * grabs its pixels and hands them to ImageMatchesBaseline, which can also be called with an image
 * made elsewhere. That function checks the pixel format, writes the drawn image, and then either
 * rewrites the baseline and succeeds, or reads the baseline and runs the difference filter on the
 * pair. The drawn image is written before the baseline is looked for, so a failure from there on
 * can name a file to look at.
 */
#include "support/ImageBaseline.h"

#include "support/TestOutput.h"

#include <vtkImageData.h>
#include <vtkImageDifference.h>
#include <vtkNew.h>
#include <vtkPNGReader.h>
#include <vtkPNGWriter.h>
#include <vtkRenderWindow.h>
#include <vtkSmartPointer.h>
#include <vtkWindowToImageFilter.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace testsupport {
namespace {

bool WritePng(vtkImageData* image, const std::filesystem::path& path) {
    // The result is not tested because it is also false when the folder already exists; a real
    // failure throws std::filesystem::filesystem_error.
    std::filesystem::create_directories(path.parent_path());
    vtkNew<vtkPNGWriter> writer;
    writer->SetInputData(image);
    writer->SetFileName(path.string().c_str());
    writer->Write();
    // A file left by an earlier run would satisfy the existence check alone, so the writer's error
    // code must be zero too.
    return writer->GetErrorCode() == 0 && std::filesystem::exists(path);
}

bool UpdatingBaselines() {
    const char* value = std::getenv("MALVORA_UPDATE_BASELINES");
    // The value must be exactly "1"; "true", "yes" or an empty value leave the comparison on.
    return value != nullptr && std::string(value) == "1";
}

}  // namespace

::testing::AssertionResult ImageMatchesBaseline(vtkImageData* image, const std::string& name, double tolerance) {
    if (image == nullptr || image->GetNumberOfScalarComponents() != 3 ||
        image->GetScalarType() != VTK_UNSIGNED_CHAR)
        return ::testing::AssertionFailure() << name << ": no RGB image to compare";

    const std::filesystem::path actual = TestOutputFile(name + ".png");
    if (!WritePng(image, actual))
        return ::testing::AssertionFailure() << name << ": cannot write " << actual;

    const std::filesystem::path baseline = std::filesystem::path(MALVORA_BASELINE_DIR) / (name + ".png");
    if (UpdatingBaselines()) {
        if (!WritePng(image, baseline))
            return ::testing::AssertionFailure() << name << ": cannot write baseline " << baseline;
        return ::testing::AssertionSuccess() << name << ": baseline rewritten";
    }
    if (!std::filesystem::exists(baseline))
        return ::testing::AssertionFailure()
               << name << ": no baseline " << baseline << "; look at " << actual
               << " and, if it is right, run the test with MALVORA_UPDATE_BASELINES=1 to make it";

    vtkNew<vtkPNGReader> reader;
    reader->SetFileName(baseline.string().c_str());
    reader->Update();
    vtkImageData* expected = reader->GetOutput();
    int a[3], e[3];
    image->GetDimensions(a);
    expected->GetDimensions(e);
    // The filter compares pixel by pixel, so both sizes must agree before it runs. A baseline
    // saved with alpha has 4 components and is refused here as well.
    if (a[0] != e[0] || a[1] != e[1] || expected->GetNumberOfScalarComponents() != 3)
        return ::testing::AssertionFailure() << name << ": image is " << a[0] << "x" << a[1] << ", baseline "
                                             << baseline << " is " << e[0] << "x" << e[1] << " with "
                                             << expected->GetNumberOfScalarComponents() << " components";

    vtkNew<vtkImageDifference> difference;
    difference->SetInputData(image);
    difference->SetImageData(expected);
    difference->Update();
    const double error = difference->GetThresholdedError();
    // The limit itself passes: with a tolerance of 0.05, an error of 0.05 succeeds and 0.06 fails.
    if (error <= tolerance)
        return ::testing::AssertionSuccess() << name << ": error " << error;

    const std::filesystem::path diff = TestOutputFile(name + "-diff.png");
    // The check has failed already, so the result of this write does not alter the answer.
    WritePng(difference->GetOutput(), diff);
    return ::testing::AssertionFailure() << name << ": differs from " << baseline << " (error " << error
                                         << ", tolerance " << tolerance << "); drawn: " << actual
                                         << ", difference: " << diff;
}

::testing::AssertionResult MatchesBaseline(vtkRenderWindow* window, const std::string& name, double tolerance) {
    if (window == nullptr) return ::testing::AssertionFailure() << name << ": no window";
    window->Render();
    vtkNew<vtkWindowToImageFilter> grab;
    grab->SetInput(window);
    grab->SetInputBufferTypeToRGB();
    grab->ReadFrontBufferOff();
    // The filter takes the frame drawn by the Render() call above instead of drawing again, so
    // that call must stay ahead of Update().
    grab->ShouldRerenderOff();
    grab->Update();
    vtkSmartPointer<vtkImageData> image = grab->GetOutput();
    return ImageMatchesBaseline(image, name, tolerance);
}

}  // namespace testsupport
