// The bite-state match as a tooth is handed it when the match's data are
// saved. The state match (a higher layer) derives from it; the tooth asks
// nothing of it and only ever holds the pointer.
#pragma once

class IToothStateMatch {
public:
    virtual ~IToothStateMatch() = default;
};
