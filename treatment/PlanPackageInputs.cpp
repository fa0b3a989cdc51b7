/*
 * Checks one file of a plan package by running it through the reader for its kind and discarding
 * what was read; only the verdict and the message leave here. Attachment data are checked only
 * when a collection has been set.
 */
#include "treatment/PlanPackageInputs.h"

#include "app/IPanelCaseParts.h"
#include "treatment/CDlgDoctorDoc.h"
#include "treatment/PlanFile.h"
#include "treatment/ToothButtonCollection.h"

bool PlanPackageInputs::Check(int entry, const std::string& path, const std::string& bytes, std::string* message) {
    // Returns false so that each refusal is a single return statement; the message is optional and
    // stays untouched when the file passes.
    const auto refuse = [message](std::string text) {
        if (message != nullptr) *message = std::move(text);
        return false;
    };
    switch (entry) {
    case kUpperPlan:
    case kLowerPlan: {
        PlanFileContents plan;
        std::size_t end = 0;
        std::string why;
        if (!DecodePlanFile(bytes, &plan, &end, &why)) return refuse(PlanUnreadableText(path, why));
        // The attachment block is everything from the end of the last record, and is checked for
        // the jaw in the plan's own header, not for the entry.
        if (attachments_ != nullptr && !attachments_->CheckJaw(plan.arch, bytes.substr(end)))
            return refuse(PlanUnreadableText(path, kPlanAttachmentsDamagedText));
        return true;
    }
    case kNotes: {
        std::string text;
        if (!CDlgDoctorDoc::DecodeNotes(bytes, &text)) return refuse(CDlgDoctorDoc::DamagedText(path));
        return true;
    }
    case kAttachments:
        // The case file holds both jaws; an empty one holds no attachment.
        if (attachments_ != nullptr && !attachments_->CheckJaw(-1, bytes))
            return refuse(ToothButtonCollection::DamagedFileText(path));
        return true;
    default:
        return true;
    }
}
