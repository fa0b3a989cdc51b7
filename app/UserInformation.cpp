/*
 * Wraps the base class's case check so that a mismatch of certain kinds is shown to the user and
 * refused.
 */
#include "app/UserInformation.h"

#include "platform/ui.h"

bool UserInformation::CheckCase(const std::string& name, int kind) const {
    std::string message;
    if (OpenCaseInfo::CheckCase(name, kind, &message)) return true;
    if (kind < kInitialData || kind > kTreatmentPlan) return true;
    MessageBox(nullptr, message, "", MB_OK);
    return false;
}
