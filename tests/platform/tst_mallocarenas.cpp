// The allocator of the real program: threads that allocate at once, as a window's scene threads do,
// take no arenas of their own once the program limited them. Runs in the plain build only: under the
// sanitizers another allocator answers and the C library's arenas never grow.
#include "platform/mallocarenas.h"

#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <malloc.h>
#include <thread>
#include <vector>

using namespace velotta;

namespace {

// The C library's own account of its arenas ("heaps").
int arenas() {
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    if (!out) {
        return -1;
    }
    malloc_info(0, out);
    std::fclose(out);
    int count = 0;
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at) {
        ++count;
    }
    std::free(text);
    return count;
}

// Threads that each allocate while all the others hold their memory, then let it go.
void allocateAtOnce(int threads) {
    std::latch allocated(threads);
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&allocated] {
            std::vector<void*> blocks;
            for (int block = 0; block < 64; ++block) {
                blocks.push_back(std::malloc(4096));
            }
            allocated.arrive_and_wait();
            for (void* block : blocks) {
                std::free(block);
            }
        });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
}

} // namespace

class MallocArenasTest : public QObject {
    Q_OBJECT

private slots:
    void threadsTakeNoArenasOfTheirOwn() {
        const int before = arenas();
        QVERIFY(before >= 1);
        MallocArenas::useOne();
        allocateAtOnce(6);
        allocateAtOnce(6);
        QCOMPARE(arenas(), before);
    }
};

QTEST_GUILESS_MAIN(MallocArenasTest)
#include "tst_mallocarenas.moc"
