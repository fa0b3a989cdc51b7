/*
 * Prints the contents of a loaded tooth data file as text, one section after another: header
 * values, occupied slots, the upper jaw's matrix, pins, then each tooth's mesh sizes and local
 * frame. It only reads from the file object, and teeth are named by slot index, counted from 0.
 */
#include "tools/casetool/CaseDump.h"

#include "core/ToothLocalFrame.h"
#include "model/ToothDataFile.h"
#include "model/ToothMeshPolyData.h"
#include "model/ToothPinSet.h"

namespace casetool {

void DumpCase(const ToothDataFile& file, std::FILE* out) {
    std::fprintf(out, "version %.1f\ncase number %s\nteeth %d\n", file.GetVersion(),
                 file.GetCaseNumber().c_str(), file.GetNumberOfTeeth());
    std::fprintf(out, "slots");
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot)
        if (file.GetToothMesh(slot) != nullptr) std::fprintf(out, " %d", slot);
    std::fprintf(out, "\n");

    std::fprintf(out, "upper jaw matrix\n");
    const float* m = file.GetMatrix();
    // The 16 values are printed four to a line in the order they are stored: for r = 2 the line
    // shows m[8] to m[11].
    for (int r = 0; r < 4; ++r)
        std::fprintf(out, "  %10.4f %10.4f %10.4f %10.4f\n", m[4 * r], m[4 * r + 1], m[4 * r + 2],
                     m[4 * r + 3]);

    std::fprintf(out, "pins\n");
    // Remembers whether a pin was printed, so that a case without pins shows "none" and not an
    // empty section.
    bool anyPin = false;
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
        for (int pin = 0; pin < ToothPinSet::kPinsPerSlot; ++pin) {
            if (!file.GetPinSet()->HasPin(slot, pin)) continue;
            anyPin = true;
            // Six floats hold the pin's two ends, the first point in p[0] to p[2] and the second
            // in p[3] to p[5].
            const float* p = file.GetPinSet()->GetLocalPin(slot, pin);
            std::fprintf(out, "  slot %2d pin %d: (%.3f, %.3f, %.3f) -> (%.3f, %.3f, %.3f)\n", slot,
                         pin, p[0], p[1], p[2], p[3], p[4], p[5]);
        }
    }
    if (!anyPin) std::fprintf(out, "  none\n");

    std::fprintf(out, "teeth\n");
    for (int slot = 0; slot < ToothDataFile::kSlotCount; ++slot) {
        ToothMeshPolyData* mesh = file.GetToothMesh(slot);
        if (mesh == nullptr) continue;
        const ToothLocalFrame* f = mesh->Frame;
        // The casts make the arguments match %lld whatever width the counts' own types have on the
        // platform.
        std::fprintf(out, "  slot %2d: %lld bytes, %lld points, %lld triangles\n", slot,
                     static_cast<long long>(mesh->GetBlobSize()),
                     static_cast<long long>(mesh->GetNumberOfPoints()),
                     static_cast<long long>(mesh->GetNumberOfPolys()));
        std::fprintf(out,
                     "    origin (%.4f, %.4f, %.4f)  X (%.5f, %.5f, %.5f)  Y (%.5f, %.5f, %.5f)  "
                     "Z (%.5f, %.5f, %.5f)\n",
                     f->HomePoint.x, f->HomePoint.y, f->HomePoint.z, f->XVector.x, f->XVector.y,
                     f->XVector.z, f->YVector.x, f->YVector.y, f->YVector.z, f->ZVector.x,
                     f->ZVector.y, f->ZVector.z);
    }
}

}  // namespace casetool
