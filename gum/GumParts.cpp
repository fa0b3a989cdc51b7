/*
 * Makes the gum-line store and the gum surface that the panel's part factory hands out; the
 * registry is consulted inside the surface creator, so the choice between GingivaSurface2 and
 * GingivaSurface falls at creation, not at registration.
 */
#include "gum/GumParts.h"

#include "app/PanelPartFactory.h"
#include "core/Registry.h"
#include "gum/GingivaSurface.h"
#include "gum/GingivaSurface2.h"
#include "gum/GumLineInfo.h"

namespace gum {

GumLineInfoHolder CreateGumLineInfo(float markerRadius) { return GumLineInfo::NewHeld(markerRadius); }

std::unique_ptr<IGingivaSurface> CreateGingivaSurface() { return std::make_unique<GingivaSurface>(); }

std::unique_ptr<IGingivaSurface> CreateGingivaSurfaceOfKind(int kind) {
    if (kind == kGumSurfaceFollowingProfiles) return std::make_unique<GingivaSurface2>();
    return std::make_unique<GingivaSurface>();
}

// A missing key, a missing value or one of another type than REG_DWORD gives 0, which
// CreateGingivaSurfaceOfKind turns into GingivaSurface. The type is asked for only after a
// successful read.
int ReadGumSurfaceKind() {
    CRegistry registry(HKEY_CURRENT_USER);
    if (!registry.VerifyKey(HKEY_CURRENT_USER, "Software\\quenlarith\\")) return 0;
    DWORD kind = 0;
    if (!registry.ReadDword("GumSurfaceKind", kind) || registry.GetLastType() != REG_DWORD) return 0;
    return static_cast<int>(kind);
}

std::unique_ptr<IGingivaSurface> CreateConfiguredGingivaSurface() { return CreateGingivaSurfaceOfKind(ReadGumSurfaceKind()); }

}  // namespace gum

void RegisterGumParts(PanelPartFactory& parts) {
    // The gum surface of the kind the program setting names, read at every case open.
    parts.CreateGingivaSurface = gum::CreateConfiguredGingivaSurface;
    parts.CreateGumLineInfo = [] { return gum::CreateGumLineInfo(0.4f); };
}
