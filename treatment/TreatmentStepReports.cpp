// The plan of one arch stepped through for production: per step a row of the
// collision and movement tables and the step's drill table, tooth heights
// and jaw mesh. Tables are CR LF text, every cell followed by a comma.
#include "treatment/TreatmentArchManager.h"

#include "app/ICaseWindow.h"
#include "app/PlanningCase.h"
#include "app/IGingivaSurface.h"
#include "app/UserInformation.h"
#include "core/NumberText.h"
#include "model/DentalArchAssembly.h"
#include "model/ToothActor.h"
#include "model/ToothDataFile.h"
#include "model/ToothPinSet.h"
#include "platform/fs.h"
#include "platform/text.h"
#include "treatment/TreatmentNodeList.h"
#include "treatment/TreatmentStepArrInfos.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>

namespace {

// The spacing form's "no value": a tooth without a same-jaw pair.
constexpr float kNoDepth = -10000.0f;
// Headings of the eight movement columns of a tooth, in the order in which the cells are appended
// to moveRow below: three translations and their total, then three rotations and their total.
// Reordering one list without the other would put values under the wrong heading.
constexpr const char* kMoveHeadings[8] = {"x轴移动", "y轴移动", "z轴移动", "综合移动",
                                          "x轴旋转", "y轴旋转", "z轴旋转", "综合旋转"};

// A table written as it grows into a temporary file, renamed over its name at the end.
class TableFile {
public:
    // Writing goes to the ".part" name, so a table already present under the final name stays as
    // it was while the export runs. temp_ is built from path_, which works because path_ is
    // declared first and so initialised first.
    explicit TableFile(std::string path) : path_(std::move(path)), temp_(path_ + ".part") {
        out_.open(temp_, std::ios::binary | std::ios::trunc);
    }
    // An export that returns early leaves no partial table behind: unless Finish succeeded, the
    // temporary file is deleted. The stream is closed first because an open file may not be
    // removable.
    ~TableFile() {
        if (out_.is_open()) out_.close();
        if (!done_) std::remove(temp_.c_str());
    }
    bool IsOpen() const { return out_.is_open() && out_.good(); }
    const std::string& Path() const { return path_; }
    void Line(const std::string& text) { out_ << text << "\r\n"; }
    // Closing comes first because it flushes the buffered text, and a write error may show up only
    // then. If the stream has failed the rename is not tried, and the destructor removes the
    // temporary file.
    bool Finish() {
        out_.close();
        done_ = !out_.fail() && std::rename(temp_.c_str(), path_.c_str()) == 0;
        return done_;
    }

private:
    std::string path_;
    std::string temp_;
    std::ofstream out_;
    bool done_ = false;
};

// The comma belongs to the cell, so a row is built by plain concatenation with no special case for
// its last value.
std::string Cell(double value) { return FixedC(value) + ","; }

}  // namespace

bool TreatmentArchManager::ExportStepReports(const std::string& folder, DentalArchAssembly* archModel,
                                             ICaseWindow* panel, int firstNumber, std::string* unwritten) {
    // A false from this check leaves unwritten untouched, whereas a false caused by a table file
    // stores that file's path there.
    if (!archModel || !panel || !nodeList || nodeCount < 2 || !visible) return false;
    const bool upper = arch == 0;
    TableFile collisions(files::JoinPath(folder, upper ? "UACollideinfo.csv" : "DACollideinfo.csv"));
    TableFile movements(files::JoinPath(folder, upper ? "UAMoveinfo.csv" : "DAMoveinfo.csv"));
    if (!collisions.IsOpen() || !movements.IsOpen()) {
        if (unwritten) *unwritten = (collisions.IsOpen() ? movements : collisions).Path();
        return false;
    }

    // The same bounds drive the headings and the rows, which keeps the columns aligned.
    const int first = upper ? 1 : 17, last = upper ? 16 : 34;
    std::string collisionHead = ",", moveHead = ",", nameHead = ",";
    for (int slot = first; slot <= last; ++slot) {
        // A tooth takes two columns in the collision table, its number or depth and then an empty
        // cell; the rows below add the same second comma.
        collisionHead += std::to_string(slot) + ",,";
        for (int k = 0; k < 8; ++k) {
            moveHead += std::to_string(slot) + ",";
            nameHead += text::Utf8ToGbk(kMoveHeadings[k]) + ",";
        }
    }
    collisions.Line(collisionHead);
    movements.Line(moveHead);
    movements.Line(nameHead);

    const std::string stepFolder = files::FindPath(folder, upper ? "uparch\\" : "downarch\\");
    files::MakeFolders(stepFolder);
    const UserInformation* user = panel->GetUserInformation();
    const std::string caseName = user ? user->GetCaseName() : panel->GetCase().GetCaseNumber();
    ToothDataFile* toothData = panel->GetCase().GetToothDataFile();
    ToothPinSet* pins = toothData ? toothData->GetPinSet() : nullptr;
    IGingivaSurface* gum = panel->GetCase().GetGingivaSurface();
    // Holds the height difference of the previous step per slot. It starts at zero, so the row of
    // step 0 shows the difference itself and later rows show the change.
    float previousVertical[DentalArchAssembly::kSlotCount] = {};

    const int total = GetTotalSteps();
    // Step 0, the starting pose, is included, so a plan of 10 steps gives 11 rows and 11 sets of
    // step files.
    for (int step = 0; step <= total; ++step) {
        // Posing, the commits and the gum each ask for a draw: the step is drawn once.
        std::optional<HeldDraws> oneDraw(std::in_place, *panel);
        int interval = 0, localStep = 0;
        // Posing has to come first in the pass: the translations and rotations read below are
        // those of the step last posed.
        nodeList->ApplyStepPoses(archModel, step, &interval, &localStep, -1);
        float depths[DentalArchAssembly::kSlotCount];
        std::fill(std::begin(depths), std::end(depths), kNoDepth);
        DentalArchAssembly::GetNeighbourContactDepths(depths, archModel->DetectCollisions());

        std::string collisionRow = std::to_string(step) + ",", moveRow = std::to_string(step) + ",";
        for (int slot = first; slot <= last; ++slot) {
            ToothActor* tooth = archModel->GetTooth(slot);
            if (!tooth || !stepArrInfos) {
                // Empty cells stand in for a missing tooth, two here and eight in the movement
                // row, so the teeth after it stay under their own headings.
                collisionRow += ",,";
                moveRow += ",,,,,,,,";
                continue;
            }
            collisionRow += Cell(depths[slot]) + ",";
            const Vector3f translation = stepArrInfos->GetStepTranslation(slot);
            const Vector3f rotation = stepArrInfos->GetStepRotation(slot);
            // The rotation centre's height in the scene against the tooth's own: its change per step.
            const float d = tooth->GetRotateCenterWorld().z - tooth->GetRotateCenter()[2];
            // With differences of 2.0 at step 0 and 2.5 at step 1, the cells read 2.0 and then
            // 0.5. This value fills the z movement column instead of translation.z.
            const float vertical = d - previousVertical[slot];
            previousVertical[slot] = d;
            moveRow += Cell(translation.x) + Cell(translation.y) + Cell(vertical) +
                       Cell(stepArrInfos->GetToothTranslation(slot)) + Cell(rotation.x) + Cell(rotation.y) +
                       Cell(rotation.z) + Cell(stepArrInfos->GetToothRotation(slot));
        }
        collisions.Line(collisionRow);
        movements.Line(moveRow);

        // The gum follows the moved teeth once, the extractions after it.
        if (gum) gum->SetAutoUpdate(false);
        archModel->CommitMovedTeeth(arch);
        if (gum) gum->SetAutoUpdate(true);
        archModel->CommitExtractions(arch);
        panel->Redraw();
        oneDraw.reset();

        // Drill tables are numbered from firstNumber and padded to two digits: with firstNumber 1,
        // step 0 gives "01" and step 9 gives "10". The height and mesh files below use the plain
        // step, counted from 0.
        const int number = step + firstNumber;
        const std::string prefix = files::JoinPath(stepFolder, std::string("SP_") + caseName + (upper ? "U_" : "L_"));
        if (pins) pins->ExportDrillTable(prefix + (number < 10 ? "0" : "") + std::to_string(number) + ".txt",
                                         archModel, arch, false);
        std::string heights;
        // Heights are listed for the teeth of both jaws, not just the exported one; a tooth
        // without a highest point is written with height 0.
        for (int slot = 0; slot < DentalArchAssembly::kSlotCount; ++slot) {
            ToothActor* tooth = archModel->GetTooth(slot);
            if (!tooth) continue;
            const std::unique_ptr<TaggedPoint3f> highest = tooth->FindHighestPoint();
            heights += std::to_string(slot) + "   " + FixedC(highest ? highest->z : 0.0f) + "\r\n";
        }
        files::ReplaceFile(
            files::JoinPath(stepFolder, "toothHigh" + std::to_string(arch) + "_Step" + std::to_string(step) + ".txt"),
            heights);
        if (toothData)
            toothData->ExportJawStl(arch, archModel,
                                    files::JoinPath(stepFolder, "Arch_" + caseName + (upper ? "U_" : "D_") +
                                                                    std::to_string(step) + ".stl"));
    }
    // The tables get their final names one after the other, so when the movement table fails here
    // the collision table is already in place.
    if (!collisions.Finish()) {
        if (unwritten) *unwritten = collisions.Path();
        return false;
    }
    if (!movements.Finish()) {
        if (unwritten) *unwritten = movements.Path();
        return false;
    }
    return true;
}
