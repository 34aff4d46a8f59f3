// Counts the heap allocations of the calling thread: every global operator new, which is also
// where Bullet's pool takes its blocks from. With GW_ALLOC_TRACE=FILE set, the allocations made
// while tracing is on are written to FILE with their call stacks, each followed by "--", and
// trace_mark() lines tell the benchmark's own sections apart ("== quiet" after a frame...).
#pragma once

namespace bench
{
long long allocation_count();
void trace_allocations(bool on); // nothing unless GW_ALLOC_TRACE names a file
void trace_mark(const char* text);
} // namespace bench
