#include "session/StepChannel.h"

#include "link/ResponsiveWait.h"
#include "link/TSerial.h"

#include <QThread>

StepChannel ResponsiveChannel(TSerial& serial, TFrame& frame) {
    StepChannel ch{serial, frame, {}, {}, {}};
    ch.read = [&serial](TBufferCom& buf, int ms) { return ReadFrameResponsive(serial, buf, ms); };
    ch.wait = [&serial](TBufferCom& buf, const std::vector<std::uint8_t>& cmds, bool isAck,
                        int ms) { return WaitFrameResponsive(serial, buf, cmds, isAck, ms); };
    ch.pause = [](int ms) { PauseResponsive(ms); };
    return ch;
}

StepChannel BlockingChannel(TSerial& serial, TFrame& frame) {
    StepChannel ch{serial, frame, {}, {}, {}};
    ch.read = [&serial](TBufferCom& buf, int ms) {
        return serial.Connected() && serial.ReadFrame(buf, ms);
    };
    ch.wait = [&serial](TBufferCom& buf, const std::vector<std::uint8_t>& cmds, bool isAck,
                        int ms) {
        return serial.Connected() && serial.WaitFrame(buf, cmds, isAck, ms);
    };
    ch.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    return ch;
}
