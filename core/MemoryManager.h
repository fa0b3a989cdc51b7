// Block (arena) allocator: small pieces are cut from large blocks it owns;
// single pieces are never freed, all blocks are given back at once. Reset
// rewinds to the first block so the same memory is handed out again.
#pragma once

#include <vtkObject.h>

#include <cstdint>
#include <memory>

// One block of the chain; each block owns the next.
struct MemoryBlock {
    explicit MemoryBlock(std::uint32_t bytes) : data(std::make_unique_for_overwrite<char[]>(bytes)), size(bytes) {}

    std::unique_ptr<char[]> data;
    std::unique_ptr<MemoryBlock> next;
    std::uint32_t size;
};

class MemoryManager : public vtkObject {
public:
    static MemoryManager* New();
    vtkTypeMacro(MemoryManager, vtkObject);

    std::uint32_t GetBlockSize() const { return BlockSize; }
    // Blocks already made keep their size.
    void SetBlockSize(std::uint32_t size);
    int GetNumberOfBlocks();
    int GetNumberOfAllocations();

    // A piece of at least n bytes, rounded up to the alignment; valid until
    // Reset or FreeAll. Null when the rounded size does not fit 32 bits.
    void* Allocate(std::uint32_t n);
    // A copy of the text with its terminating zero; null for a text too long
    // for one piece.
    char* StrDup(const char* s);
    void Reset();
    void FreeAll();

protected:
    MemoryManager();
    ~MemoryManager() override;

    void NewBlock(std::uint32_t size);

    std::uint32_t BlockSize = 256000;
    std::int32_t NumberOfAllocations = 0;
    std::int32_t NumberOfBlocks = 0;
    std::uint32_t Alignment = 4;
    std::unique_ptr<MemoryBlock> FirstBlock;
    MemoryBlock* LastBlock = nullptr;     // in the chain from FirstBlock
    MemoryBlock* CurrentBlock = nullptr;  // in the chain from FirstBlock
    std::uint32_t CurrentOffset = 0;

private:
    void DebugText(int line, const char* text, long long value);
    MemoryManager(const MemoryManager&) = delete;
    void operator=(const MemoryManager&) = delete;
};
