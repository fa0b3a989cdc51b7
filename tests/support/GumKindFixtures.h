// The sample case with gum lines and gum pieces and a gum surface of either
// kind, made by the gum library's own creators and wired and built as the
// panel does at case open: for the tests and benchmarks that hold for both.
#pragma once

#include "GumFixtures.h"

#include "gum/GumParts.h"
#include "gum/GumSurfaceBase.h"
#include "tools/casetool/GumPieces.h"

#include <memory>
#include <string>
#include <utility>

namespace gumfixtures {

// A kind of gum surface, as the program setting names it, and the name of its
// pictures and figures.
struct GumKind {
    int kind;
    const char* name;
};
inline constexpr GumKind kGumKinds[] = {{0, "gum"}, {gum::kGumSurfaceFollowingProfiles, "gum2"}};

struct GumOfKind {
    GumSample base{false};
    std::unique_ptr<IGingivaSurface> surface;
    gum::GumSurfaceBase* gum = nullptr;  // the surface, null when the sample could not be made

    explicit GumOfKind(std::unique_ptr<IGingivaSurface> made) {
        if (!base.gum || !made) return;
        base.gum.reset();
        // The second kind reads the pieces; the first never looks at them.
        if (!casetool::WriteGumPieces(arch(), folder(), nullptr)) return;
        surface = std::move(made);
        WireSurface(*surface, base);
        surface->CutAllTeeth(folder());
        surface->Rebuild();
        gum = dynamic_cast<gum::GumSurfaceBase*>(surface.get());
    }
    ~GumOfKind() { surface.reset(); }
    GumOfKind(const GumOfKind&) = delete;
    GumOfKind& operator=(const GumOfKind&) = delete;

    const std::string& folder() const { return base.folder.path(); }
    DentalArchAssembly* arch() const { return base.arch(); }
    ToothActor* tooth(int slot) const { return base.tooth(slot); }
};

}  // namespace gumfixtures
