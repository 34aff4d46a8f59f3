// Counts the heap allocations of the benchmark process: every global operator new, which is
// also where Bullet's pool takes its blocks from.
#pragma once

namespace bench
{
long long allocation_count();
}
