#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>

/** The state blocks that chunk-size requests leave for the chunk fetch that follows. A host asks
    for a chunk's size and then for the chunk on the same thread, and several threads may do so
    at once: each thread gets its own block, so one never receives what was sized for another. */
class AaxThreadChunkBlocks
{
public:
    /** Keeps a block for the calling thread, replacing any block it already held. */
    void keep (juce::MemoryBlock block);

    /** Hands over and forgets the calling thread's block; nothing if it holds none. */
    std::optional<juce::MemoryBlock> take();

private:
    juce::CriticalSection lock;
    std::map<juce::Thread::ThreadID, juce::MemoryBlock> blocks;
};
