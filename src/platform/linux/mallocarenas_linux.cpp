/*
 * Limits malloc to one arena, under glibc only.
 */
#include "platform/mallocarenas.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace velotta::MallocArenas {

void useOne() {
#ifdef __GLIBC__
    // Arenas already created remain, so call this early.
    mallopt(M_ARENA_MAX, 1);
#endif
}

} // namespace velotta::MallocArenas
