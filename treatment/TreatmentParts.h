// The working panel's parts that treatment planning makes: the overlay's
// timeline and bookmark bar, the plan dialogs and the bookmark list, the
// attachment and bracket collections and the attachment chooser.
#pragma once

class PanelPartFactory;

// Registers a creator for each of them with the part factory.
void RegisterTreatmentParts(PanelPartFactory& parts);
