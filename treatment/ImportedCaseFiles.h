// What a plan package import replaces of the open case, read again: the
// package carries the case's attachments (toothbutton.tb), which the case
// holds in memory from its opening.
#pragma once

#include <string>

class PlanningCase;

// Older data (version 3.0 or less) only: newer cases keep their brackets.
void ReloadImportedAttachments(PlanningCase* openCase, const std::string& caseFolder);
