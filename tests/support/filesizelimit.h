#pragma once

#include <csignal>
#include <sys/resource.h>

namespace velotta::test {

// While it lives, no file this process writes may grow past limit bytes, as on a disk with no room
// left: a write past it fails (EFBIG) instead of raising SIGXFSZ. Any user may lower the limit and
// raise it back, so this works without privileges, unlike mounting a small file system.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        const rlimit now{limit, m_before.rlim_max};
        m_set = ::setrlimit(RLIMIT_FSIZE, &now) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool set() const { return m_set; }

private:
    rlimit m_before{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_set = false;
};

} // namespace velotta::test
