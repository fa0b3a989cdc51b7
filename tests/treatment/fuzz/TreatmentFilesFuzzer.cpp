// libFuzzer targets for the treatment files (built only with MALVORA_FUZZ):
// BOOKMARK_FILE the bookmark file, PLAN_FILE a jaw's plan file, STEP_LIMITS
// the step-limit table (an input starting with 'T' is read as the text form,
// any other as the binary form), VERSION1_PLAN a first-version plan as the
// import reads and converts it, BITE_PLACEMENT the upper bite scan's
// placement (up.sm). A refused file leaves what was read before as it was;
// an accepted one holds only poses a tooth can take and limits a plan can
// count with.
#include "support/FuzzSupport.h"

#include "core/CheckedValue.h"
#include "core/MotionTransform.h"
#include "platform/fs.h"
#include "platform/ui.h"
#include "treatment/BookmarkList.h"
#include "treatment/BookmarkRecord.h"
#include "treatment/PlanFile.h"
#include "treatment/StateMatch.h"
#include "treatment/StepLimitTable.h"
#include "treatment/TreatmentInteractorIntervalInfo.h"
#include "treatment/TreatmentStepArrInfos.h"
#include "treatment/Version1Plan.h"

#include <vtkActor.h>
#include <vtkLinearTransform.h>
#include <vtkMatrix4x4.h>
#include <vtkNew.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A pose a tooth can take: a turn about a point and a shift.
[[maybe_unused]] void Turn(MotionTransform* t, int i) {
    // The turn cycles through 0 to 18 degrees while the shift grows with i. For i = 8 it is 3
    // degrees about (8, 2, -1) and a shift of (0.8, -0.2, 0.4), so neighbouring slots get
    // different poses.
    t->RotateZAbout(3.0f * float(i % 7), Vector3f(float(i), 2.0f, -1.0f));
    t->Translate(0.1 * i, -0.2, 0.05 * i, 0, 1);
}

// The shift and turn are checked beside the matrix because the transform reports them separately.
// The shift has to pass as a coordinate; the angles need only be finite.
[[maybe_unused]] bool SoundPose(MotionTransform* t) {
    double m[16];
    vtkMatrix4x4::DeepCopy(m, t->GetMatrix());
    const Vector3f shift = t->GetTranslation(), turn = t->GetRotation();
    return checked::Rigid(m) && checked::Coordinate(shift.x) && checked::Coordinate(shift.y) &&
           checked::Coordinate(shift.z) && checked::Finite(turn.x) && checked::Finite(turn.y) && checked::Finite(turn.z);
}

// The 3760-byte records after a header of `header` bytes in the 3280-byte
// form (19 floats a transform).
[[maybe_unused]] std::string Legacy(const std::string& bytes, std::size_t header, int records) {
    // A slot takes 89 bytes, 22 floats and a flag, and a record 40 * 89 + 200 = 3760. Keeping 19
    // floats makes a slot 77 bytes and a record 40 * 77 + 200 = 3280. The header is copied
    // unchanged, so the caller must still correct the record size in it.
    std::string out = bytes.substr(0, header);
    for (int r = 0; r < records; ++r) {
        const std::string block = bytes.substr(header + 3760 * std::size_t(r), 3760);
        // Bytes 0 to 75 of the slot are kept, the last three floats at 76 to 87 are dropped, and
        // the flag at 88 moves up behind the kept ones.
        for (int slot = 0; slot < 40; ++slot) out += block.substr(89 * slot, 76) + block[89 * slot + 88];
        // The 200 bytes behind the slots, from 40 * 89 = 3560 on, are the same in both forms.
        out += block.substr(3560, 200);
    }
    return out;
}

// Overwrites four bytes in place and does not grow the string, so at + 4 must lie within it.
[[maybe_unused]] void PutInt(std::string& bytes, std::size_t at, std::int32_t v) { std::memcpy(&bytes[at], &v, 4); }

std::string Input(const std::uint8_t* data, std::size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace

#if defined(BOOKMARK_FILE)

namespace {

std::string Path(const char* name) { return fuzzsupport::ScratchFolder() + "/" + name; }

const std::string& Seed() {
    // Built once, on the first call. That call also leaves seed.bk in the scratch folder, which
    // the fuzz entry point reads for each input.
    static const std::string seed = [] {
        BookmarkRecord record;
        for (int slot = 0; slot < BookmarkRecord::kSlots; ++slot) {
            Turn(record.GetTransforms()[slot], slot);
            // Flags are set on slots 0, 5, 10 and so on, so the seed holds both values.
            record.GetFlags()[slot] = slot % 5 == 0 ? 1 : 0;
        }
        Turn(record.GetJawTransform(), 3);
        record.SetName("seed");
        BookmarkList list;
        if (!list.WriteFile(&record, Path("seed.bk"), "100001", 0)) std::abort();
        return fuzzsupport::ReadBytes(Path("seed.bk"));
    }();
    return seed;
}

// The same bookmark without the jaw's transform (3760), and with 19 floats a transform (3280).
std::string WithoutJaw() {
    // The pieces are the 16-byte header, 40 slots of 89 bytes and the last 200 bytes; the 88 bytes
    // of the jaw's transform between them are left out. The record is then 3560 + 200 = 3760 bytes
    // long.
    std::string out = Seed().substr(0, 16) + Seed().substr(16, 40 * 89) + Seed().substr(16 + 40 * 89 + 88, 200);
    // The header's integer at 12 holds the record size and must match the shortened record.
    PutInt(out, 12, 3760);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Legacy expects 3760-byte records, so the jaw's transform has to be removed before the slots
    // are shortened.
    std::string legacy = Legacy(WithoutJaw(), 16, 1);
    PutInt(legacy, 12, 3280);
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"bookmark.bk", Seed()}, {"bookmark-3760.bk", WithoutJaw()},
                                              {"bookmark-3280.bk", legacy}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BookmarkList list;
    // A good bookmark is put in the place first, so there is something a refused input could
    // damage. The file exists because the initializer has already called Seed.
    if (!list.ReadFile(3, Path("seed.bk"), 1)) std::abort();
    // The record is kept as bytes and fetched anew after the second read, so the comparison does
    // not rely on an old pointer.
    const std::string before = list.GetRecord(3, 1)->ToBytes();
    fuzzsupport::WriteBytes(Path("input.bk"), Input(data, size));
    if (!list.ReadFile(3, Path("input.bk"), 1)) {
        fuzzsupport::Require(list.GetRecord(3, 1)->ToBytes() == before, "a refused bookmark changed the place");
        return 0;
    }
    BookmarkRecord* record = list.GetRecord(3, 1);
    for (int i = 0; i < BookmarkRecord::kTransforms; ++i)
        fuzzsupport::Require(SoundPose(record->GetTransforms()[i]), "an accepted bookmark holds a pose no tooth takes");
    return 0;
}

#elif defined(PLAN_FILE)

namespace {

const std::string& Seed() {
    static const std::string seed = [] {
        // Holds a reference to each transform until the lambda returns, so the raw pointers handed
        // to Set stay valid through EncodePlanFile.
        std::vector<vtkSmartPointer<MotionTransform>> owned;
        TreatmentNodePoses nodes[3];
        std::vector<const TreatmentNodePoses*> list;
        for (int n = 0; n < 3; ++n) {
            MotionTransform* transforms[TreatmentNodePoses::kSlots];
            std::uint8_t flags[TreatmentNodePoses::kSlots] = {};
            for (int slot = 0; slot < TreatmentNodePoses::kSlots; ++slot) {
                owned.push_back(vtkSmartPointer<MotionTransform>::New());
                // Adding n gives the same slot a different pose in each node: slot 4 is made with
                // 4, 5 and 6.
                Turn(owned.back(), slot + n);
                transforms[slot] = owned.back();
            }
            nodes[n].Set(transforms, "node", flags);
            list.push_back(&nodes[n]);
        }
        // Three nodes bound two intervals. One gets its own linear step, the other an angular step
        // and the manual mark, so the seed holds more than default settings.
        TreatmentInteractorIntervalInfo intervals[2];
        intervals[0].SetLinearStep(0.25f);
        intervals[1].SetAngularStep(1.5f);
        intervals[1].SetManualSteps(true);
        return EncodePlanFile("3", 1.0f, 0, intervals, list);
    }();
    return seed;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The seed has three nodes, hence three records to shorten. The record size stands at byte 232
    // of the plan header and is corrected to match.
    std::string legacy = Legacy(Seed(), PlanFileContents::kHeaderSize, 3);
    PutInt(legacy, 232, 3280);
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"plan", Seed()}, {"plan-3280", legacy}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PlanFileContents plan;
    plan.arch = 7;  // what a refusal must leave
    std::string error;
    std::size_t end = 0;
    if (!DecodePlanFile(Input(data, size), &plan, &end, &error)) {
        fuzzsupport::Require(!error.empty(), "a refusal without a message");
        // 7 is neither jaw number, 0 or 1, so a decoder that stored the arch before refusing the
        // rest would be noticed here. The node list must still be empty too.
        fuzzsupport::Require(plan.arch == 7 && plan.nodes.empty(), "a refused plan changed the contents");
        return 0;
    }
    // `end` is where the decoder says the plan stops. It may lie before the end of the input, but
    // not behind it.
    fuzzsupport::Require(end <= size, "the plan ends past the file");
    // Goes through the whole fixed table, not just the entries between existing nodes. The finite
    // test is needed beside >= 0 because infinity passes that comparison.
    for (int i = 0; i < PlanFileContents::kIntervalEntries; ++i)
        fuzzsupport::Require(checked::Finite(plan.linearSteps[i]) && checked::Finite(plan.angularSteps[i]) &&
                                 plan.linearSteps[i] >= 0 && plan.angularSteps[i] >= 0,
                             "an accepted plan holds a step size no interval uses");
    for (const auto& node : plan.nodes)
        for (int slot = 0; slot < TreatmentNodePoses::kSlots; ++slot)
            fuzzsupport::Require(SoundPose(node->GetTransform(slot)), "an accepted plan holds a pose no tooth takes");
    return 0;
}

#elif defined(STEP_LIMITS)

namespace {

std::string Path(const char* name) { return fuzzsupport::ScratchFolder() + "/" + name; }

// Writes the pair 32 times with a comma before each but the first: "10,0.5" gives
// "10,0.5,10,0.5,..." with 64 numbers on the line.
std::string LimitLine(const char* label, const char* pair) {
    std::string line = label;
    for (int i = 0; i < 32; ++i) line += std::string(i ? "," : "") + pair;
    return line + "\r\n";
}

// The first letter is 'T', which is what sends this seed to the text reader in the fuzz entry
// point. Just the version line varies between callers.
std::string Text(const char* versionLine) {
    return std::string("TreatmentStepArrInfos\r\nfree\r\nfree\r\n") + versionLine + "\r\nAx 2\r\nSt:3\r\nFi:2\r\nfree\r\n" +
           LimitLine("PairA:  ", "10,0.5") + LimitLine("PairB:  ", "25,1.5") + LimitLine("PairC:  ", "5,0.25") +
           LimitLine("PairD:  ", "1,1");
}

// The binary seed comes from the class itself, by reading the text form and writing it out again.
// Each call overwrites seed.csv and seed.dat, so the bytes are returned rather than the path.
std::string Binary(const char* versionLine) {
    fuzzsupport::WriteBytes(Path("seed.csv"), Text(versionLine));
    TreatmentStepArrInfos table;
    if (!table.ReadText(Path("seed.csv")) || !table.WriteBinary(Path("seed.dat"))) std::abort();
    return fuzzsupport::ReadBytes(Path("seed.dat"));
}

// What the plans count with, as bytes: a refusal must leave it as it was.
std::string State(const StepLimitTable& t) {
    // Raw bytes make the comparison exact, even for a NaN, which would differ from itself as a
    // number.
    std::string out(reinterpret_cast<const char*>(&t.version), 4);
    for (int v : {t.startStepCount, t.finishStepCount, t.auxStepCount}) out.append(reinterpret_cast<const char*>(&v), 4);
    for (int pair = 0; pair < 4; ++pair)
        for (int k = 0; k < 2; ++k) {
            const float* row = t.RowPtr(pair, k);
            // A missing row is recorded as "-", so a row that appears or disappears changes the
            // result as well.
            out += row ? std::string(reinterpret_cast<const char*>(row), 4 * StepLimitTable::kRowLength) : "-";
        }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The two binary seeds differ in the version given, 3.0.0 and 2.9.9, so the corpus starts with
    // a table from either side of that step.
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"limits.dat", Binary("3.0.0")}, {"limits-old.dat", Binary("2.9.9")},
                                              {"limits.csv", Text("3.0.0")}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string seed = Binary("3.0.0");
    TreatmentStepArrInfos table;
    fuzzsupport::WriteBytes(Path("kept.dat"), seed);
    // Each input starts from a freshly loaded good table, so the outcome does not depend on the
    // inputs before it.
    if (!table.ReadBinary(Path("kept.dat"))) std::abort();
    const std::string before = State(*table.GetStepLimits());
    fuzzsupport::WriteBytes(Path("input"), Input(data, size));
    bool read;
    // The size is tested first because an empty input has no data[0]; it goes to the binary
    // reader.
    if (size > 0 && data[0] == 'T') {
        // Lives through the text read to answer its message with OK and count it. A refused text
        // form must give exactly one message; the binary branch makes no such check.
        platform::Responder answers([](const platform::Prompt&) { return platform::Answer::Id(IDOK); });
        read = table.ReadText(Path("input"));
        fuzzsupport::Require(read || answers.Prompts().size() == 1, "a refused text form without its message");
    } else {
        read = table.ReadBinary(Path("input"));
    }
    const StepLimitTable& t = *table.GetStepLimits();
    if (!read) {
        fuzzsupport::Require(State(t) == before, "a refused step-limit file changed the table");
        return 0;
    }
    fuzzsupport::Require(checked::Finite(t.version) && t.startStepCount >= 0 && t.finishStepCount >= 0 &&
                             t.startStepCount <= TreatmentStepArrInfos::kGridSteps &&
                             t.finishStepCount <= TreatmentStepArrInfos::kGridSteps,
                         "an accepted table holds counts no plan has");
    // Limits are checked for the first three pairs and for teeth 1 to 32, while State compares
    // four pairs.
    for (int pair = 0; pair < 3; ++pair)
        for (int k = 0; k < 2; ++k)
            for (int tooth = 1; tooth <= 32; ++tooth)
                fuzzsupport::Require(checked::StepLimit(t.Limit(pair, k, tooth)), "an accepted table holds an unusable limit");
    return 0;
}

#elif defined(VERSION1_PLAN)

namespace {

// Used both in the seed's header and in the call to Read, so the seed belongs to the case that is
// asked for.
constexpr const char* kCase = "100001";

// A first-version file of two nodes: the header (case text, step counts,
// node marks, blob lengths), then per node 39 slots of two 76-byte poses and
// a flag byte.
const std::string& Seed() {
    static const std::string seed = [] {
        // 39 slots of 2 * 76 + 1 = 153 bytes make a blob of 5967 bytes.
        constexpr int kBlob = TreatmentNodePoses::kVersion1Slots * TreatmentNodePoses::kVersion1SlotSize;
        // The zero fill ends the case text and leaves the unused entries at 0. The step counts
        // start at 44, the node marks at 124 and the blob lengths at 144; the blobs follow the
        // header at 224.
        std::string bytes(224, '\0');
        std::memcpy(&bytes[4], kCase, std::strlen(kCase));
        PutInt(bytes, 44, 10);
        PutInt(bytes, 48, 8);
        bytes[124] = bytes[125] = 1;
        for (int node = 0; node < 2; ++node) {
            PutInt(bytes, 144 + 4 * std::size_t(node), kBlob);
            std::string blob(kBlob, '\0');
            for (int slot = 0; slot < TreatmentNodePoses::kVersion1Slots; ++slot)
                for (int pose = 0; pose < 2; ++pose) {
                    auto t = vtkSmartPointer<MotionTransform>::New();
                    // The second pose of node 0 equals the first pose of node 1: for slot 5 both
                    // are made with 6.
                    Turn(t, slot + node + pose);
                    char stored[MotionTransform::kByteSize];
                    int offset = 0;
                    t->WriteBytes(stored, offset);
                    // The transform writes kByteSize bytes, but the old format takes just the
                    // first 76, so the buffer must have the full size. The slot's flag byte behind
                    // the two poses stays 0.
                    std::memcpy(&blob[std::size_t(slot) * TreatmentNodePoses::kVersion1SlotSize + 76 * std::size_t(pose)],
                                stored, 76);
                }
            bytes += blob;
        }
        return bytes;
    }();
    return seed;
}

// Compares exactly, without a tolerance, since conversion must not alter a pose. Index 6, for
// example, is row 1, column 2.
bool SameMatrix(MotionTransform* a, MotionTransform* b) {
    for (int i = 0; i < 16; ++i)
        if (a->GetMatrix()->GetElement(i / 4, i % 4) != b->GetMatrix()->GetElement(i / 4, i % 4)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"plan.tp", Seed()}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    version1plan::OldPlan plan;
    std::string message;
    if (!version1plan::Read(Input(data, size), kCase, "old.tp", &plan, &message)) {
        fuzzsupport::Require(!message.empty(), "a refused plan without its message");
        return 0;
    }
    // Two nodes are the least that enclose an interval.
    fuzzsupport::Require(plan.nodes.size() >= 2 && plan.nodes.size() <= std::size_t(PlanFileContents::kMaxNodes),
                         "an accepted plan with a node count no plan has");
    // Both outputs start with a known text, so a conversion that filled one jaw before refusing
    // would be caught.
    std::string upper = "kept", lower = "kept";
    if (!version1plan::Encode(plan, "3", 1.0f, "old.tp", &upper, &lower, &message)) {
        fuzzsupport::Require(!message.empty(), "a refused conversion without its message");
        fuzzsupport::Require(upper == "kept" && lower == "kept", "a refused conversion gave plans to write");
        return 0;
    }
    // What the import writes opens as a plan of its jaw, with the old poses.
    for (int jaw = 0; jaw < 2; ++jaw) {
        PlanFileContents read;
        std::string error;
        fuzzsupport::Require(DecodePlanFile(jaw == 0 ? upper : lower, &read, nullptr, &error),
                             "a converted plan the plan reader refuses");
        fuzzsupport::Require(read.arch == jaw, "a converted plan of the other jaw");
        fuzzsupport::Require(read.nodes.size() == plan.nodes.size(), "a converted plan lost nodes");
        // n nodes have n - 1 intervals between them, so the last node has no step size of its own
        // to check.
        for (int i = 0; i + 1 < int(read.nodes.size()); ++i)
            fuzzsupport::Require(checked::Finite(read.linearSteps[i]) && checked::Finite(read.angularSteps[i]) &&
                                     read.linearSteps[i] >= 0 && read.angularSteps[i] >= 0,
                                 "a converted plan holds a step size no interval uses");
        for (std::size_t n = 0; n < read.nodes.size(); ++n)
            for (int slot = 0; slot < TreatmentNodePoses::kSlots; ++slot) {
                fuzzsupport::Require(SoundPose(read.nodes[n]->GetTransform(slot)),
                                     "a converted plan holds a pose no tooth takes");
                fuzzsupport::Require(SameMatrix(read.nodes[n]->GetTransform(slot), plan.nodes[n]->GetTransform(slot)),
                                     "a converted plan moved a pose");
            }
    }
    return 0;
}

#else  // BITE_PLACEMENT

namespace {

std::string Folder() { return fuzzsupport::ScratchFolder() + "/bite"; }

// A binary STL of one triangle.
std::string Triangle() {
    // The 84 zero bytes are the 80-byte header and the triangle count, which is then set at 80.
    // With 48 bytes of floats and 2 closing bytes the file is 134 bytes long.
    std::string bytes(84, '\0');
    PutInt(bytes, 80, 1);
    const float values[12] = {0, 0, 1, 0, 0, 0, 10, 0, 0, 0, 10, 0};
    bytes.append(reinterpret_cast<const char*>(values), sizeof values);
    return bytes + std::string(2, '\0');
}

// The 64 float bytes of a turn and a shift, row by row.
std::string Placement(double degrees, double x) {
    // vtkTransform premultiplies by default, so the shift is turned along with the rotation. For
    // 30 degrees and x = 5 the stored x shift is 5 * 0.866 + 2 * 0.5 = 5.33, not 5.
    vtkNew<vtkTransform> t;
    t->RotateZ(degrees);
    t->Translate(x, -2.0, 1.5);
    float values[16];
    for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(t->GetMatrix()->GetElement(i / 4, i % 4));
    return std::string(reinterpret_cast<const char*>(values), sizeof values);
}

// The placement the jaw has, as the file keeps it (none without one).
std::vector<float> Kept(StateMatch& match, int jaw) {
    vtkLinearTransform* t = vtkLinearTransform::SafeDownCast(match.GetJawActor(jaw)->GetUserTransform());
    if (!t) return {};
    // The values are narrowed to float as in the file, so they can be compared with its contents
    // without a tolerance.
    std::vector<float> values(16);
    for (int i = 0; i < 16; ++i) values[std::size_t(i)] = static_cast<float>(t->GetMatrix()->GetElement(i / 4, i % 4));
    return values;
}

// The file's values; compared as numbers, since the placement's product
// turns a -0 into 0.
std::vector<float> Floats(const std::string& bytes) {
    // A file of any other size gives an empty list, which cannot equal a placement that was kept,
    // so such input passes only if the earlier placement is still there.
    if (bytes.size() != 64) return {};
    std::vector<float> values(16);
    std::memcpy(values.data(), bytes.data(), 64);
    return values;
}

// The upper bite scan alone: reading a scan is the slow part of a load.
StateMatch& TheMatch() {
    // One object serves the whole run and is not deleted. The scan and its placement must be on
    // disk before LoadJaws reads the folder.
    static StateMatch* match = [] {
        if (!files::MakeFolders(Folder())) std::abort();
        fuzzsupport::WriteBytes(Folder() + "/up.stl", Triangle());
        fuzzsupport::WriteBytes(Folder() + "/up.sm", Placement(30.0, 5.0));
        auto* made = new StateMatch;
        made->LoadJaws(Folder());
        // Stops the run if the seed placement was not taken over; the fuzz entry point relies on
        // the upper jaw having a transform.
        if (!made->IsJawLoaded(0) || Kept(*made, 0) != Floats(Placement(30.0, 5.0))) std::abort();
        return made;
    }();
    return *match;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::SeedEmptyCorpus(argc, argv, {{"up.sm", Placement(7.5, -3.0)}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    StateMatch& match = TheMatch();
    // What the last accepted input left: a refused file must keep it.
    const std::vector<float> before = Kept(match, 0);
    // Replaces the placement file alone; up.stl stays as TheMatch wrote it.
    fuzzsupport::WriteBytes(Folder() + "/up.sm", Input(data, size));
    match.LoadJaws(Folder());
    const std::vector<float> read = Kept(match, 0);
    // A NaN is unequal to itself, so a placement containing one matches neither side and fails
    // here.
    fuzzsupport::Require(read == before || read == Floats(Input(data, size)),
                         "the placement is neither the file's nor the one before");
    double m[16];
    // The transform is used without a null check: TheMatch made sure of one, and the check above
    // would have failed if a load had removed it.
    vtkMatrix4x4::DeepCopy(m, vtkLinearTransform::SafeDownCast(match.GetJawActor(0)->GetUserTransform())->GetMatrix());
    fuzzsupport::Require(checked::Rigid(m), "an accepted placement is not a turn and a shift within a case");
    return 0;
}

#endif
