// The sample case with gum lines from its crown borders, gum pieces written
// into its working folder, and a second gum surface wired and built as the
// panel does at case open.
#pragma once

#include "support/GumFixtures.h"

#include "gum/GingivaSurface2.h"
#include "tools/casetool/GumPieces.h"

#include <fstream>
#include <memory>
#include <string>

namespace gumfixtures {

struct Gum2Sample {
    GumSample base{false};
    std::unique_ptr<gum::GingivaSurface2> gum;

    // pieces: write the gum pieces; debug: put "GumDebug.txt" in the case
    // folder; build: cut every tooth and rebuild.
    explicit Gum2Sample(bool build = true, bool pieces = true, bool debug = false) {
        if (!base.gum) return;
        base.gum.reset();
        if (pieces && !casetool::WriteGumPieces(arch(), folder(), nullptr)) return;
        if (debug) std::ofstream(folder() + "/GumDebug.txt") << "on\r\n";
        gum = std::make_unique<gum::GingivaSurface2>();
        WireSurface(*gum, base);
        if (!build) return;
        gum->CutAllTeeth(folder());
        gum->Rebuild();
    }
    ~Gum2Sample() { gum.reset(); }
    const std::string& folder() const { return base.folder.path(); }
    DentalArchAssembly* arch() const { return base.arch(); }
    ToothActor* tooth(int slot) const { return base.tooth(slot); }
};

}  // namespace gumfixtures
