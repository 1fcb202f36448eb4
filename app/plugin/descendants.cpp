#include "plugin/descendants.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plugin::descendants {

namespace {

// Every process of the system with its parent, read from /proc with plain
// system calls only (the walk also runs in signal handlers).
struct Table {
    static constexpr int capacity = 16384;
    pid_t pid[capacity];
    pid_t parent[capacity];
    bool zombie[capacity];
    bool below[capacity];
    int size = 0;
};

// The decimal number at the start of text; -1 when there is none.
long numberAt(const char*& text, const char* end)
{
    long value = -1;
    while (text < end && *text >= '0' && *text <= '9') {
        value = (value < 0 ? 0 : value * 10) + (*text - '0');
        ++text;
    }
    return value;
}

// The state and the parent of one process from /proc/<pid>/stat; false when
// it is gone.
bool readStat(pid_t pid, char& state, pid_t& parent)
{
    char path[32] = "/proc/";
    char digits[16];
    int n = 0;
    for (long rest = pid; rest > 0 && n < 15; rest /= 10) digits[n++] = char('0' + rest % 10);
    int at = 6;
    while (n > 0) path[at++] = digits[--n];
    const char tail[] = "/stat";
    for (char c : tail) path[at++] = c;

    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[512];
    ssize_t length;
    do {
        length = ::read(fd, buffer, sizeof buffer);
    } while (length < 0 && errno == EINTR);
    ::close(fd);
    if (length <= 0) return false;
    // "<pid> (<name>) <state> <ppid> ...": the name may hold anything, so the
    // fields are found after its last parenthesis.
    const char* end = buffer + length;
    const char* close = nullptr;
    for (const char* p = buffer; p < end; ++p)
        if (*p == ')') close = p;
    if (!close || end - close < 5) return false;
    const char* p = close + 2;
    state = *p;
    p += 2;
    const long value = numberAt(p, end);
    if (value < 0) return false;
    parent = pid_t(value);
    return true;
}

void readTable(Table& table)
{
    table.size = 0;
    const int dir = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    char buffer[8192];
    for (;;) {
        const long length = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
        if (length <= 0) break;
        for (long offset = 0; offset < length;) {
            // struct linux_dirent64: ino (8), off (8), reclen (2), type (1), name.
            unsigned short record;
            __builtin_memcpy(&record, buffer + offset + 16, sizeof record);
            const char* name = buffer + offset + 19;
            offset += record;
            const char* p = name;
            const long pid = numberAt(p, name + 12);
            if (pid <= 0 || *p != '\0' || table.size == Table::capacity) continue;
            char state = 0;
            pid_t parent = 0;
            if (!readStat(pid_t(pid), state, parent)) continue;
            table.pid[table.size] = pid_t(pid);
            table.parent[table.size] = parent;
            table.zombie[table.size] = state == 'Z' || state == 'X';
            table.below[table.size] = false;
            ++table.size;
        }
    }
    ::close(dir);
}

// Marks every entry below root; returns how many live ones there are.
int markBelow(Table& table, pid_t root)
{
    bool grew = true;
    while (grew) {
        grew = false;
        for (int i = 0; i < table.size; ++i) {
            if (table.below[i] || table.pid[i] == root) continue;
            bool under = table.parent[i] == root;
            for (int j = 0; !under && j < table.size; ++j) under = table.below[j] && table.pid[j] == table.parent[i];
            if (under) {
                table.below[i] = true;
                grew = true;
            }
        }
    }
    int live = 0;
    for (int i = 0; i < table.size; ++i) live += table.below[i] && !table.zombie[i];
    return live;
}

}  // namespace

std::vector<pid_t> of(pid_t root)
{
    auto table = std::make_unique<Table>();
    readTable(*table);
    markBelow(*table, root);
    std::vector<pid_t> out;
    for (int i = 0; i < table->size; ++i)
        if (table->below[i] && !table->zombie[i]) out.push_back(table->pid[i]);
    return out;
}

void end(pid_t root) noexcept
{
    // On the stack: no allocation in a signal handler. The walk repeats while
    // it finds some, since a process may fork between a walk and its kill.
    static_assert(sizeof(Table) < 256 * 1024);
    Table table;
    for (int round = 0; round < 200; ++round) {
        readTable(table);
        if (markBelow(table, root) == 0) return;
        for (int i = 0; i < table.size; ++i)
            if (table.below[i] && !table.zombie[i]) ::kill(table.pid[i], SIGKILL);
        const timespec pause{0, 2 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

void reapOrphans(const std::vector<pid_t>& keep)
{
    auto table = std::make_unique<Table>();
    readTable(*table);
    const pid_t self = ::getpid();
    for (int i = 0; i < table->size; ++i) {
        if (table->parent[i] != self || !table->zombie[i]) continue;
        if (std::find(keep.begin(), keep.end(), table->pid[i]) != keep.end()) continue;
        ::waitpid(table->pid[i], nullptr, WNOHANG);
    }
}

}  // namespace plugin::descendants
