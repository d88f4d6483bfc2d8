#pragma once

// Has the allocator keep what a command frees for the next command, instead of handing it back
// to the kernel. Called once, at start-up.
void KeepFreedMemoryForReuse();
