// What bracket levelling and the bracket windows ask of the working panel
// that shows the case. The collections' levelling takes it, so it is
// declared with them; the bracket windows implement it over the panel.
#pragma once

class AndrewsPlane;
class ToothActor;

class IBracketHost {
public:
    virtual ~IBracketHost() = default;
    // The case's follow step for a levelled tooth: contacts, what stands on
    // it (shown as the selected tooth), the case's parts; the Andrews plane
    // stays where it is while the teeth level onto it.
    virtual void FollowLevelledTooth(ToothActor* tooth) = 0;
    virtual void DeselectTooth(ToothActor* tooth) = 0;
    // The case's Andrews plane; null without one.
    virtual AndrewsPlane* GetAndrewsPlane() = 0;
    // Saves the current state as a bookmark of each jaw.
    virtual void OnAddBookmark() = 0;
};
