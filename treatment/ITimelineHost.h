// What the treatment timeline asks of the working panel that hosts it.
#pragma once

class BookmarkRecord;
class DentalArchAssembly;
class IToothButtonCollection;

class ITimelineHost {
public:
    virtual ~ITimelineHost() = default;
    // The step the panel's step commands continue from.
    virtual void SetCurrentStep(int step) = 0;
    // Redraws the teeth of a jaw (0 upper, 1 lower) after they were posed.
    virtual void RefreshArchDisplay(int jaw) = 0;
    // Commits the moved and the extracted teeth of a jaw, so that the gum
    // follows once for both.
    virtual void CommitToothChanges(int jaw) = 0;
    virtual void EnableCameraInteraction(bool on) = 0;
    // The bookmark of a bookmark-bar button (ids 101-130), or null.
    virtual const BookmarkRecord* GetBookmarkByButtonId(int id) = 0;
    // The arch model whose teeth a clicked node poses, or null.
    virtual DentalArchAssembly* GetDentalArch() { return nullptr; }
    // The attachment or bracket collection whose items a plan file carries,
    // or null (then plans are written and read without them).
    virtual IToothButtonCollection* GetPlanCollection() { return nullptr; }
};
