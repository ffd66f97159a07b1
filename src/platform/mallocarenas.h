#pragma once

namespace velotta {

// The C library's allocator keeps one arena per thread that allocates at the same time as another,
// and what is freed in an arena stays with it. The windows' scenes run on threads of their own,
// new at each opening (Qt Quick's loaders), so each opening left memory behind in a thread arena:
// about 6 KB an opening of the Rides window that never came back. One arena for the whole process
// costs a tray app nothing (its threads seldom allocate at once) and keeps freed memory reusable.
namespace MallocArenas {

// From now on, threads allocate from the arenas that exist; called first thing in main(), before
// any thread is started, that is the main one alone. Nothing where the C library has no such limit.
void useOne();

} // namespace MallocArenas

} // namespace velotta
