// Makes the working panel's parts that higher libraries build. The program's
// start-up registers a creator for each part of the libraries it links; a part
// without a creator is never made, its member stays null and the panel skips
// its steps. Each creator makes one new object for the caller.
#pragma once

#include "app/GumLineInfoHolder.h"

#include <functional>
#include <memory>

class IAttachmentChooser;
class IBiteCheck;
class IBookmarkList;
class IBracketChooser;
class IBracketGroupInfo;
class ICrowding;
class ICrowdingWindow;
class IGingivaSurface;
class IGumLineInfo;
class IPanelPlanDialogs;
class IPlantingDialog;
class ISingleToothWindow;
class IStandardArchWindow;
class IStateMatch;
class IToolWindow;
class IToothButtonCollection;
class IToothNamingDialog;
class PanelOverlayTools;

class PanelPartFactory {
public:
    template <class T>
    using Creator = std::function<std::unique_ptr<T>()>;

    // The collections by case: attachments of older data, newer attachments
    // and brackets of data above version 3.0.
    enum class Collection { Attachments = 0, AttachmentsA = 1, Brackets = 2 };
    // The plain tool windows.
    enum class ToolWindow {
        CollisionInfo = 0,  // spacing form
        MoveInfo,           // movement form
        Embrasure,
        JawBoneMove,
        BiteCheckBar,
        BracketAngle,
        ToothDataSetting,
        HeightVerify,
        // the maintenance dialogs of the case menu
        AdjustCoor,
        PlanManagement,
        Count
    };

    // ---- case parts
    Creator<IGingivaSurface> CreateGingivaSurface;
    std::function<GumLineInfoHolder()> CreateGumLineInfo;
    Creator<IBookmarkList> CreateBookmarkList;
    Creator<IBracketGroupInfo> CreateBracketGroupInfo;
    Creator<IStateMatch> CreateStateMatch;
    Creator<ICrowding> CreateCrowding;
    Creator<IBiteCheck> CreateBiteCheck;
    std::function<std::unique_ptr<IToothButtonCollection>(Collection)> CreateCollection;

    // ---- tool windows
    Creator<ISingleToothWindow> CreateSingleToothWindow;
    Creator<IStandardArchWindow> CreateStandardArchWindow;
    Creator<ICrowdingWindow> CreateCrowdingWindow;
    Creator<IAttachmentChooser> CreateAttachmentChooser;
    Creator<IBracketChooser> CreateBracketChooser;
    std::function<std::unique_ptr<IToolWindow>(ToolWindow)> CreateToolWindow;
    // The plan dialogs, one object per command.
    Creator<IPanelPlanDialogs> CreatePlanDialogs;
    // The tooth naming dialog, one object per command.
    Creator<IToothNamingDialog> CreateToothNamingDialog;
    // The tooth-position dialog of planted library teeth, one object per command.
    Creator<IPlantingDialog> CreatePlantingDialog;

    // ---- the overlay's tools from outside the scene framework; without a
    // creator only the dental model's tools are made.
    Creator<PanelOverlayTools> CreateOverlayToolFactory;

    // Each returns null when its creator is not registered.
    std::unique_ptr<IGingivaSurface> MakeGingivaSurface() const;
    GumLineInfoHolder MakeGumLineInfo() const;
    std::unique_ptr<IBookmarkList> MakeBookmarkList() const;
    std::unique_ptr<IBracketGroupInfo> MakeBracketGroupInfo() const;
    std::unique_ptr<IStateMatch> MakeStateMatch() const;
    std::unique_ptr<ICrowding> MakeCrowding() const;
    std::unique_ptr<IBiteCheck> MakeBiteCheck() const;
    std::unique_ptr<IToothButtonCollection> MakeCollection(Collection kind) const;
    std::unique_ptr<ISingleToothWindow> MakeSingleToothWindow() const;
    std::unique_ptr<IStandardArchWindow> MakeStandardArchWindow() const;
    std::unique_ptr<ICrowdingWindow> MakeCrowdingWindow() const;
    std::unique_ptr<IAttachmentChooser> MakeAttachmentChooser() const;
    std::unique_ptr<IBracketChooser> MakeBracketChooser() const;
    std::unique_ptr<IToolWindow> MakeToolWindow(ToolWindow kind) const;
    std::unique_ptr<IPanelPlanDialogs> MakePlanDialogs() const;
    std::unique_ptr<IToothNamingDialog> MakeToothNamingDialog() const;
    std::unique_ptr<IPlantingDialog> MakePlantingDialog() const;
    // Never null: the dental model's factory when none is registered.
    std::unique_ptr<PanelOverlayTools> MakeOverlayToolFactory() const;
};
