// A class with no data and no operations but its virtual destructor, kept
// beside the surface projection; nothing creates one.
#pragma once

class SurfaceProjectionBase {
public:
    virtual ~SurfaceProjectionBase() = default;
};
