// The gum lines as the panel holds them. Their implementation is reference
// counted: the holder owns one reference and gives it back when it lets go.
#pragma once

#include <memory>

class IGumLineInfo;

struct GumLineInfoRelease {
    void operator()(IGumLineInfo* lines) const;
};

using GumLineInfoHolder = std::unique_ptr<IGumLineInfo, GumLineInfoRelease>;
