#pragma once

// The simulator's end of a pseudo-terminal. The slave side (the path the program opens) is put
// in raw mode, and the simulator keeps its own descriptor of it open, so the program can open and
// close the port any number of times without the master side seeing a hang-up.

#include <string>

namespace sim {

class PtyPort {
public:
    PtyPort() = default;
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    bool Open(std::string* error);
    // Closes both sides: whoever has the slave open sees the line hang up.
    void Close();

    int MasterFd() const { return master_; }
    // Bytes sent that the program has not read yet.
    int Unread() const;
    const std::string& SlavePath() const { return slavePath_; }
    bool IsOpen() const { return master_ >= 0; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

} // namespace sim
