// What bracket levelling and the bracket windows ask of the working panel
// that shows the case. The collections' levelling takes it, so it is
// declared with them; the bracket windows implement it over the panel.
#pragma once

class AndrewsPlane;
class ToothActor;

class IBracketHost {
public:
    virtual ~IBracketHost() = default;
    // The tooth's markers, items, pins and crown axis follow its new pose.
    virtual void RefreshToothDisplay(ToothActor* tooth, bool asSelected) = 0;
    // The case's parts follow the moved teeth of a jaw (0 upper, 1 lower).
    virtual void UpdateAfterToothMove(int jaw, const int* teeth, int count, bool withCrownAxes) = 0;
    virtual void DeselectTooth(ToothActor* tooth) = 0;
    // The case's Andrews plane; null without one.
    virtual AndrewsPlane* GetAndrewsPlane() = 0;
    // Saves the current state as a bookmark of each jaw.
    virtual void OnAddBookmark() = 0;
};
