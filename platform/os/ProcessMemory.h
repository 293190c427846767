/// \file ProcessMemory.h
/// How the process's allocator is set up at start-up, before any model exists, so that
/// freeing a large model costs the same per object whatever its size.
#pragma once

/// Turns off the C library's fast bins of small freed blocks. With them, every free that
/// joins a large free region first merges all small blocks freed so far, and closing a
/// document cost more per element the larger the document was; the per-thread cache in
/// front of the allocator still serves small blocks quickly. Call once, first in main.
void setUpProcessMemory();
