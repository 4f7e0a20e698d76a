#include "stakecalc/process_system.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <memory>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

namespace stakecalc {

namespace {

#ifdef _WIN32
using IoSize = unsigned int;
int ReadBytes(int fd, char* buffer, IoSize size) { return _read(fd, buffer, size); }
int WriteBytes(int fd, const char* data, IoSize size) { return _write(fd, data, size); }
int OpenForReading(const char* path) { return _open(path, _O_RDONLY | _O_BINARY); }
int CloseFile(int fd) { return _close(fd); }

// Whether a read could wait: a file on disk never does, a pipe unless bytes
// are in it already, anything else (a console, a pipe that cannot be peeked,
// as Wine's view of a Unix pipe may be) whenever it is read.
bool ReadCouldWait(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    const DWORD type = GetFileType(handle);
    if (type == FILE_TYPE_DISK) return false;
    DWORD waiting = 0;
    return type != FILE_TYPE_PIPE ||
           !PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0;
}

// The C runtime reports a write to a pipe whose reader has gone as EINVAL;
// the system's own error of that write tells (Wine gives the last of them).
bool SystemSaysReaderHasGone() {
    const DWORD error = GetLastError();
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
           error == ERROR_PIPE_NOT_CONNECTED;
}
#else
using IoSize = std::size_t;
ssize_t ReadBytes(int fd, char* buffer, IoSize size) { return read(fd, buffer, size); }
ssize_t WriteBytes(int fd, const char* data, IoSize size) { return write(fd, data, size); }
int OpenForReading(const char* path) { return open(path, O_RDONLY | O_CLOEXEC); }
int CloseFile(int fd) { return close(fd); }

bool ReadCouldWait(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    return poll(&waiting, 1, 0) == 0;  // an error of poll's own: read and see
}

bool SystemSaysReaderHasGone() { return false; }  // EPIPE says it
#endif

// The most one call reads or writes; the Windows runtime counts in int.
constexpr std::size_t MOST_PER_CALL = INT_MAX / 2 + 1;

class DescriptorInput final : public ByteInput {
public:
    DescriptorInput(int fd, bool owned) : m_fd(fd), m_owned(owned) {}
    DescriptorInput(const DescriptorInput&) = delete;
    DescriptorInput& operator=(const DescriptorInput&) = delete;
    ~DescriptorInput() override {
        if (m_owned) CloseFile(m_fd);
    }

    std::ptrdiff_t Read(char* buffer, std::size_t capacity, int& error) override {
        const auto size = static_cast<IoSize>(capacity < MOST_PER_CALL ? capacity : MOST_PER_CALL);
        for (;;) {
            const auto count = ReadBytes(m_fd, buffer, size);
            if (count >= 0) return static_cast<std::ptrdiff_t>(count);
            if (errno == EINTR) continue;
            error = errno;
            return -1;
        }
    }

    bool MightWait() override { return ReadCouldWait(m_fd); }

private:
    int m_fd;
    bool m_owned;
};

class DescriptorOutput final : public ByteOutput {
public:
    explicit DescriptorOutput(int fd) : m_fd(fd) {}

    int Write(const char* data, std::size_t size) override {
        while (size > 0) {
            const auto part = static_cast<IoSize>(size < MOST_PER_CALL ? size : MOST_PER_CALL);
            const auto count = WriteBytes(m_fd, data, part);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                m_readerGone = SystemSaysReaderHasGone();
                return count < 0 && errno != 0 ? errno : EIO;
            }
            data += count;
            size -= static_cast<std::size_t>(count);
        }
        return 0;
    }

    bool ReaderHasGone(int cause) override { return cause == EPIPE || m_readerGone; }

private:
    int m_fd;
    bool m_readerGone = false;
};

}  // namespace

struct ProcessSystem::Descriptors {
    DescriptorInput in{0, false};
    DescriptorOutput out{1};
    DescriptorOutput err{2};
};

ProcessSystem::ProcessSystem() : m_descriptors(std::make_unique<Descriptors>()) {
#ifdef _WIN32
    // Bytes in and out as they are, as on other systems: in text mode the C
    // runtime would end the input at a 0x1A byte and turn \n into \r\n.
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
#endif
}

ProcessSystem::~ProcessSystem() = default;

ByteInput& ProcessSystem::StandardInput() { return m_descriptors->in; }
ByteOutput& ProcessSystem::StandardOutput() { return m_descriptors->out; }
ByteOutput& ProcessSystem::StandardError() { return m_descriptors->err; }

std::unique_ptr<ByteInput> ProcessSystem::Open(const char* path, int& error) {
    const int fd = OpenForReading(path);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    return std::make_unique<DescriptorInput>(fd, true);
}

}  // namespace stakecalc
