#include "analysis/AnalysisParts.h"

#include "analysis/CDlgToothHeightVerify.h"
#include "app/IPanelToolWindows.h"
#include "app/PanelPartFactory.h"

#include <memory>
#include <utility>

namespace {

using Kind = PanelPartFactory::ToolWindow;

// The tool windows of the kinds this library makes; null for the others.
std::unique_ptr<IToolWindow> MakeAnalysisToolWindow(Kind kind) {
    switch (kind) {
    case Kind::HeightVerify:
        return std::make_unique<CDlgToothHeightVerify>();
    default:
        return nullptr;
    }
}

}  // namespace

void RegisterAnalysisParts(PanelPartFactory& parts) {
    auto earlier = std::move(parts.CreateToolWindow);
    parts.CreateToolWindow = [earlier = std::move(earlier)](Kind kind) -> std::unique_ptr<IToolWindow> {
        if (auto window = MakeAnalysisToolWindow(kind)) return window;
        return earlier ? earlier(kind) : nullptr;
    };
}
