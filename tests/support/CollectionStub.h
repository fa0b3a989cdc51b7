// An attachment or bracket collection that does nothing: tests derive from it
// and record only the calls they look at.
#pragma once

#include "app/IPanelCaseParts.h"

#include <string>

struct CollectionStub : IToothButtonCollection {
    void SetRenderer(vtkRenderer*) override {}
    void SetDentalArch(DentalArchAssembly*) override {}
    void CreateHandles(const std::string&) override {}
    void SetTypeMeshes(IPanelTypeLibrary*) override {}
    void CreateToothHolders(DentalArchAssembly*) override {}
    void SetCrownAxes(ClinicalCrownMajorAxis*) override {}
    void SetKind(int) override {}
    int GetKind() override { return 0; }
    void SetBracketGroups(IBracketGroupInfo*) override {}
    bool IsEditMode() override { return false; }
    bool LoadFile(const std::string&) override { return true; }
    bool SaveFile(const std::string&, std::string*) override { return true; }
    void DeleteAll() override {}
};
