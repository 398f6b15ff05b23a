#pragma once

// Waits for an open file to be written to: an inotify watch on the file that
// a descriptor holds, reached through the descriptor itself. Where inotify
// cannot be had, the wait is a short sleep instead.
namespace platform {

class WriteWatch
{
public:
    explicit WriteWatch(int fd);
    ~WriteWatch();
    WriteWatch(const WriteWatch &) = delete;
    WriteWatch &operator=(const WriteWatch &) = delete;

    // Returns when the file has been written to since the last wait, when
    // wakeFd becomes readable, or after milliseconds at most.
    void wait(int wakeFd, int milliseconds);

private:
    int m_inotify = -1;
};

} // namespace platform
