/*
 * Fills a part factory with creators for the analysis windows, dialogs and models. Registration
 * builds none of them: a creator makes a new object on each call and hands its ownership to the
 * caller. The single-part creators overwrite whatever was set before, so for those the last
 * registration wins. The tool window creator is chained instead, so of several libraries the one
 * registered last is asked first.
 */
#include "analysis/AnalysisParts.h"

#include "analysis/BiteCheck.h"
#include "analysis/CDlgAdjustCoor.h"
#include "analysis/CDlgTpManagement.h"
#include "analysis/CDlgBiteCheckBar.h"
#include "analysis/CDlgPlanTables.h"
#include "analysis/CDlgShowCrowded.h"
#include "analysis/CDlgSingleToothOperate.h"
#include "analysis/CDlgStandardDentalArch.h"
#include "analysis/CDlgUpArchMove.h"
#include "analysis/CEmbrasureLine.h"
#include "analysis/CProstheticDental.h"
#include "analysis/Crowded.h"
#include "analysis/CDlgToothHeightVerify.h"
#include "analysis/CDlgSetPara.h"
#include "analysis/CToothDataSetting.h"
#include "app/IPanelToolWindows.h"
#include "app/PanelPartFactory.h"

#include <memory>
#include <utility>

namespace {

using Kind = PanelPartFactory::ToolWindow;

// The tool windows of the kinds this library makes; null for the others.
std::unique_ptr<IToolWindow> MakeAnalysisToolWindow(Kind kind) {
    switch (kind) {
    case Kind::CollisionInfo: return std::make_unique<CDlgShowCollideInfo>();
    case Kind::MoveInfo: return std::make_unique<CDlgShowMoveInfo>();
    case Kind::Embrasure: return std::make_unique<CEmbrasureLine>();
    case Kind::JawBoneMove: return std::make_unique<CDlgUpArchMove>();
    case Kind::BiteCheckBar: return std::make_unique<CDlgBiteCheckBar>();
    case Kind::HeightVerify: return std::make_unique<CDlgToothHeightVerify>();
    case Kind::ToothDataSetting: return std::make_unique<CToothDataSetting>();
    case Kind::AdjustCoor: return std::make_unique<CDlgAdjustCoor>();
    case Kind::PlanManagement: return std::make_unique<CDlgTpManagement>();
    // Null means "not made here" and is what sends the caller on to the earlier creator.
    default: return nullptr;
    }
}

}  // namespace

void RegisterAnalysisParts(PanelPartFactory& parts) {
    parts.CreateCrowding = [] { return std::make_unique<Crowded>(); };
    parts.CreateBiteCheck = [] { return std::make_unique<BiteCheck>(); };
    parts.CreateCrowdingWindow = [] { return std::make_unique<CDlgShowCrowded>(); };
    parts.CreateStandardArchWindow = [] { return std::make_unique<CDlgStandardDentalArch>(); };
    parts.CreateSingleToothWindow = [] { return std::make_unique<CDlgSingleToothOperate>(); };
    parts.CreateToothNamingDialog = [] { return std::make_unique<CDlgSetPara>(); };
    parts.CreatePlantingDialog = [] { return std::make_unique<CProstheticDental>(); };
    // The earlier creator has to be taken out before the slot is assigned below, or the new
    // creator would have nothing to pass other kinds on to. It may be empty when this library
    // registers first, hence the test before the call; a kind nobody makes then yields null.
    auto earlier = std::move(parts.CreateToolWindow);
    parts.CreateToolWindow = [earlier = std::move(earlier)](Kind kind) -> std::unique_ptr<IToolWindow> {
        if (auto window = MakeAnalysisToolWindow(kind)) return window;
        return earlier ? earlier(kind) : nullptr;
    };
}
