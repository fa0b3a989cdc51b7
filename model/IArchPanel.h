// What the arch-form charts read of the working panel: the open case's arch
// model (null while no case is open). The panel implements it.
#pragma once

class DentalArchAssembly;

class IArchPanel {
public:
    virtual ~IArchPanel() = default;
    virtual DentalArchAssembly* GetDentalArch() = 0;
};
