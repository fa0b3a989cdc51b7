// A class with no data and no operations but its virtual destructor: kept so
// the program's set of classes stays whole; nothing creates one.
#pragma once

class OllPoints {
public:
    virtual ~OllPoints() = default;
};
