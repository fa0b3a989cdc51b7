// The working panel's parts that the analyses make: the crowding model and
// window, the bite check and its bar, the spacing and movement tables, the
// embrasure view, the standard-arch, single-tooth and jaw-move windows, the
// tooth-data settings window, the tooth naming dialog and the maintenance
// dialogs of the case menu.
#pragma once

class PanelPartFactory;

// Registers a creator for each of them with the part factory. The tool
// window creator is shared with other libraries: kinds made here are made
// here, every other kind goes on to the creator registered before.
void RegisterAnalysisParts(PanelPartFactory& parts);
