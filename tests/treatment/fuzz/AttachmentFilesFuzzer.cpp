// libFuzzer target for the attachment files of a case (built only with
// MALVORA_FUZZ): the input is read as an attachment block (the case file
// "toothbutton.tb" and the plan files' block) and as a reference file
// ("tooth button info.tbif") on the sample arch. A refused block must leave
// the attachments as they were.
#include "support/FuzzSupport.h"
#include "tools/casetool/ArchBuilder.h"
#include "tools/casetool/SampleCase.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "treatment/ToothButtonActor.h"
#include "treatment/ToothButtonCollection.h"

#include <vtkCubeSource.h>
#include <vtkPolyDataCollection.h>

#include <cstdint>
#include <memory>

namespace {

struct Case {
    std::unique_ptr<ToothDataFile> file;
    vtkSmartPointer<DentalArchAssembly> arch;
    vtkNew<vtkPolyDataCollection> meshes;
    std::unique_ptr<ToothButtonCollection> collection;
    std::string seed;
};

Case& TheCase() {
    static Case c = [] {
        Case made;
        std::string error;
        made.file = casetool::BuildSampleCase(casetool::SampleOptions(), &error);
        if (!made.file) std::abort();
        made.arch = casetool::BuildArchModel(*made.file);
        vtkNew<vtkCubeSource> cube;
        cube->Update();
        made.meshes->AddItem(cube->GetOutput());
        made.collection = std::make_unique<ToothButtonCollection>();
        made.collection->SetDentalArch(made.arch);
        made.collection->CreateHandles("");
        made.collection->SetTypeMeshes(made.meshes);
        made.collection->CreateReferenceInfos(made.arch);
        made.collection->SetCurrentType(0);
        ToothActor* tooth = made.arch->GetTooth(8);
        double p[3];
        tooth->GetMesh()->GetPoint(0, p);
        made.collection->PutAttachment(p, 0, tooth, "", -1);
        made.seed = made.collection->WriteJaw(-1);
        return made;
    }();
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"toothbutton.tb", TheCase().seed}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Case& c = TheCase();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string before = c.collection->WriteJaw(-1);
    if (!c.collection->ReadJaw(static_cast<int>(size % 3) - 1, bytes))
        fuzzsupport::Require(c.collection->WriteJaw(-1) == before, "a refused block changed the attachments");
    c.collection->ReadJaw(-1, c.seed);
    const std::string path = fuzzsupport::ScratchFolder() + "/input.tbif";
    fuzzsupport::WriteBytes(path, bytes);
    c.collection->LoadReferenceFile(path);
    return 0;
}
