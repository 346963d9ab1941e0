/*
 * Holds at most one block per thread ID under a lock. keep overwrites that thread's block, and
 * take moves it out and erases the entry, so each block is handed over once.
 */
#include "AaxThreadChunkBlocks.h"

void AaxThreadChunkBlocks::keep (juce::MemoryBlock block)
{
    const juce::ScopedLock scope (lock);
    blocks[juce::Thread::getCurrentThreadId()] = std::move (block);
}

std::optional<juce::MemoryBlock> AaxThreadChunkBlocks::take()
{
    const juce::ScopedLock scope (lock);
    const auto found = blocks.find (juce::Thread::getCurrentThreadId());

    if (found == blocks.end())
        return std::nullopt;

    auto block = std::move (found->second);
    blocks.erase (found);
    return block;
}
