// Bracket levelling and the bracket windows on the working panel.
#pragma once

#include "app/IBracketHost.h"

class ICaseWindow;

class PanelBracketHost : public IBracketHost {
public:
    explicit PanelBracketHost(ICaseWindow* panel) : Panel(panel) {}
    void FollowLevelledTooth(ToothActor* tooth) override;
    void DeselectTooth(ToothActor* tooth) override;
    AndrewsPlane* GetAndrewsPlane() override;
    void OnAddBookmark() override;

private:
    ICaseWindow* Panel;  // not owned
};
