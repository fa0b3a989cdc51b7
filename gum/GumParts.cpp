#include "gum/GumParts.h"

#include "gum/GingivaSurface.h"
#include "gum/GumLineInfo.h"

namespace gum {

IGumLineInfo* CreateGumLineInfo(float markerRadius) { return GumLineInfo::New(markerRadius); }

std::unique_ptr<IGingivaSurface> CreateGingivaSurface() { return std::make_unique<GingivaSurface>(); }

}  // namespace gum
