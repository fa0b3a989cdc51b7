// The tooth naming settings dialog of the case menu. It runs modally over the
// panel and hands the naming scheme the user chooses to the overlay's move
// read-out, which labels the selected tooth by it. A library above registers
// a creator with the PanelPartFactory; each object serves one command.
#pragma once

class MoveInfoAssembly;
class Window;

class IToothNamingDialog {
public:
    virtual ~IToothNamingDialog() = default;
    // readout may be null (no overlay): the dialog then has no one to tell.
    virtual void RunModal(MoveInfoAssembly* readout, Window* parent) = 0;
};
