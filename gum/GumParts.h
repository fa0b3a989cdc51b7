// Creators of the gum parts for the working panel's part factory.
#pragma once

#include <memory>

class IGingivaSurface;
class IGumLineInfo;

namespace gum {

// A new gum-line store with markers of the given radius (the panel passes
// 0.4); the caller holds its one reference and gives it back with Delete().
IGumLineInfo* CreateGumLineInfo(float markerRadius);

// A new gum surface (switched off until SetEnabled(true)).
std::unique_ptr<IGingivaSurface> CreateGingivaSurface();

}  // namespace gum
