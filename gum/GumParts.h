// Creators of the gum parts for the working panel's part factory.
#pragma once

#include "app/GumLineInfoHolder.h"

#include <memory>

class IGingivaSurface;
class PanelPartFactory;

namespace gum {

// A new gum-line store with markers of the given radius (the panel passes
// 0.4).
GumLineInfoHolder CreateGumLineInfo(float markerRadius);

// A new gum surface (switched off until SetEnabled(true)).
std::unique_ptr<IGingivaSurface> CreateGingivaSurface();

// The kinds of gum surface: the value of the program setting
// HKEY_CURRENT_USER "Software\quenlarith\" REG_DWORD "GumSurfaceKind".
constexpr int kGumSurfaceFollowingProfiles = 2;
// A new gum surface of the kind: 2 the gum skinned through per-tooth gum
// profiles, anything else the gum around the arch's base lines.
std::unique_ptr<IGingivaSurface> CreateGingivaSurfaceOfKind(int kind);
// The kind the program setting asks for; 0 when the setting is absent.
int ReadGumSurfaceKind();
// The gum surface the program setting asks for, read at each call (the panel
// creates the gum at every case open).
std::unique_ptr<IGingivaSurface> CreateConfiguredGingivaSurface();

}  // namespace gum

// Registers the gum-line store and the configured gum surface with the part factory.
void RegisterGumParts(PanelPartFactory& parts);
