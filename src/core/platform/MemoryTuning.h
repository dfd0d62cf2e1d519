#pragma once

namespace vek {

// The allocator set for moving big files: the network, the reader pool, the writer lane and the
// disk pass buffers of a megabyte or so between them many times a second. By default each such buffer is mapped fresh
// from the system and returned when freed, so every page of every buffer faults again (costly in a
// virtual machine: taking a 200 MB document offline spent more time in page faults than in the
// network). Buffers under 4 MB come from the heap instead, and up to 32 MB freed at a heap's top is
// kept for the next ones. Called once at start-up, before the first transfer.
void tuneMemoryForTransfers();

} // namespace vek
