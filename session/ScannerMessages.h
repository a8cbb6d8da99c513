#pragma once

// The scanner's messages during a session (0x52, 0x58 and their removal 0x54), handed from a
// receiving thread to its screen. The thread acknowledges the frame at once, under the channel
// lock it holds for the frame, and hands the message over after letting go of the lock; the
// screen looks the texts up, shows them by its own rules and writes the answer 0x50 under a
// bounded wait for the lock. The same hand-over serves every screen that holds a session.

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

#include <cstdint>
#include <optional>

class TFrame;
class TSerial;

struct ScannerMessage {
    std::uint8_t cmd = 0; // 0x52, 0x58, or 0x54 (remove the message shown)
    int msg = 0;
    int btn1 = 0;
    int btn2 = 0;
    QByteArray text; // 0x58's free text, 8-bit characters
};

// Reader side, right after the codec parsed a frame, under the channel lock: for a message or a
// removal writes its acknowledgement and returns what to hand over; nullopt for other frames.
std::optional<ScannerMessage> TakeScannerMessage(TSerial& serial, TFrame& frame);

struct ScannerMessageTexts {
    QString msg;
    QString btn1;
    QString btn2;
};

// The catalogue's text of message number in the language (1 PT, 2 ES, 3 EN); empty without a
// row.
QString ScannerMessageText(const QSqlDatabase& catalogue, int number, int language);

// The catalogue's texts of a message and its two buttons in the language (1 PT, 2 ES, 3 EN);
// a number without a row gives an empty text. The 0x58 free text follows the message after one
// blank.
ScannerMessageTexts LookUpScannerMessage(const QSqlDatabase& catalogue, const ScannerMessage& m,
                                         int language);

// Screen side: writes the answer 0x50 with resp (without one, the codec's last answer code goes
// out again), waiting at most lockMs for the channel lock. False when nothing was written.
bool SendMessageAnswer(TSerial& serial, TFrame& frame, std::optional<int> resp, int lockMs);
