// The readers a plan package's files must pass before the package is
// written: each plan through the plan reader (its attachment block through
// the case's attachments), the doctor's notes through the notes reader and
// toothbutton.tb through the case's attachments. GUI-free.
#pragma once

#include "core/IPlanPackageInputs.h"

class IToothButtonCollection;

class PlanPackageInputs : public IPlanPackageInputs {
public:
    // The collection that reads the case's attachments (borrowed). Without
    // one, attachment data are not checked: only an open case's teeth say
    // which records fit them.
    void SetAttachments(const IToothButtonCollection* attachments) { attachments_ = attachments; }

    bool Check(int entry, const std::string& path, const std::string& bytes, std::string* message) override;

private:
    const IToothButtonCollection* attachments_ = nullptr;
};
