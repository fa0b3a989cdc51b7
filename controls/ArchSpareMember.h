// A class without data; the dental arch model holds one and never calls it.
#pragma once

class ArchSpareMember {
public:
    virtual ~ArchSpareMember() = default;
};
