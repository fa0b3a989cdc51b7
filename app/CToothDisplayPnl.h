// A minimal 3-D panel: the panel base with its pipeline, a dark teal-grey
// background, drawn on paint and fitted to the scene on every resize.
#pragma once

#include "scene/CVtkDisplayPanel.h"

class CToothDisplayPnl : public CVtkDisplayPanel {
public:
    CToothDisplayPnl() = default;

protected:
    int OnCreate() override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;
};
