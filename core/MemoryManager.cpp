#include "core/MemoryManager.h"

#include <vtkObjectFactory.h>
#include <vtkOutputWindow.h>

#include <cstring>
#include <limits>
#include <sstream>

vtkStandardNewMacro(MemoryManager);

MemoryManager::MemoryManager() {
    // Natural alignment of the 32-bit platform the pieces were sized for.
    Alignment = 4;
}

MemoryManager::~MemoryManager() { FreeAll(); }

// VTK's debug macros vanish in release builds; these texts stay, still only
// while the debug flag and the global warning display are on.
void MemoryManager::DebugText(int line, const char* text, long long value) {
    if (!GetDebug() || !vtkObject::GetGlobalWarningDisplay()) return;
    std::ostringstream msg;
    msg << "Debug: In " << __FILE__ << ", line " << line << "\n"
        << GetClassName() << " (" << this << "): " << GetClassName() << " (" << this << "): " << text << value
        << "\n\n";
    vtkOutputWindowDisplayDebugText(msg.str().c_str());
}

void MemoryManager::SetBlockSize(std::uint32_t size) {
    DebugText(__LINE__, "setting BlockSize to ", size);
    if (size == BlockSize) return;
    BlockSize = size;
    Modified();
}

int MemoryManager::GetNumberOfBlocks() {
    DebugText(__LINE__, "returning NumberOfBlocks of ", NumberOfBlocks);
    return NumberOfBlocks;
}

int MemoryManager::GetNumberOfAllocations() {
    DebugText(__LINE__, "returning NumberOfAllocations of ", NumberOfAllocations);
    return NumberOfAllocations;
}

void* MemoryManager::Allocate(std::uint32_t n) {
    if (n % Alignment != 0) {
        const std::uint64_t rounded = std::uint64_t{n} + Alignment - n % Alignment;
        // A wrapped size would hand out a piece shorter than asked.
        if (rounded > std::numeric_limits<std::uint32_t>::max()) return nullptr;
        n = static_cast<std::uint32_t>(rounded);
    }
    const std::uint32_t size = n > BlockSize ? n : BlockSize;
    if (!CurrentBlock || std::uint64_t{CurrentOffset} + n >= CurrentBlock->size) NewBlock(size);
    void* piece = CurrentBlock->data.get() + CurrentOffset;
    CurrentOffset += n;
    return piece;
}

char* MemoryManager::StrDup(const char* s) {
    const std::size_t length = std::strlen(s) + 1;
    if (length > std::numeric_limits<std::uint32_t>::max()) return nullptr;
    char* copy = static_cast<char*>(Allocate(static_cast<std::uint32_t>(length)));
    if (copy) std::memcpy(copy, s, length);
    return copy;
}

void MemoryManager::Reset() {
    CurrentBlock = FirstBlock.get();
    CurrentOffset = 0;
}

void MemoryManager::NewBlock(std::uint32_t size) {
    CurrentOffset = 0;
    // Blocks left from before a Reset are reused in list order.
    if (CurrentBlock && CurrentBlock != LastBlock && CurrentBlock->next->size >= size) {
        CurrentBlock = CurrentBlock->next.get();
        return;
    }
    ++NumberOfBlocks;
    auto block = std::make_unique<MemoryBlock>(size);
    MemoryBlock* added = block.get();
    if (!FirstBlock) FirstBlock = std::move(block);
    else LastBlock->next = std::move(block);
    LastBlock = CurrentBlock = added;
}

void MemoryManager::FreeAll() {
    CurrentBlock = nullptr;
    if (!FirstBlock) return;
    // One block at a time: a long chain must not free itself recursively.
    while (FirstBlock) FirstBlock = std::move(FirstBlock->next);
    LastBlock = nullptr;
    CurrentOffset = 0;
}
