/*
 * Names the one-byte command codes of the scanner protocol as plain constants, requests first and
 * answers after, so the codec can switch on them. The two lists stay apart because a byte value
 * often means something different in each direction: 0x15 is reqClearFaults going out but
 * ansInfoText coming in, and 0xBB is reqSetLanguage going out but ansBusy coming in. reqInfoAnswer
 * is constexpr, so its results can serve as case labels next to these constants.
 */
#pragma once

// Command codes of the scanner protocol. Requests (sent by the program) and answers (sent by the
// scanner) are two separate spaces: the same byte can mean different things in each direction.

#include <cstdint>

// Requests
inline constexpr std::uint8_t reqVersion = 0x0F;
inline constexpr std::uint8_t reqSelectModel = 0x11;
inline constexpr std::uint8_t reqStartLink = 0x12;
inline constexpr std::uint8_t reqReadFaults = 0x13;
inline constexpr std::uint8_t reqReadEcuId = 0x14;
inline constexpr std::uint8_t reqClearFaults = 0x15;
inline constexpr std::uint8_t reqActuatorSelect = 0x20;
inline constexpr std::uint8_t reqActuatorStart = 0x21;
inline constexpr std::uint8_t reqActuatorButton1 = 0x22;
inline constexpr std::uint8_t reqActuatorButton2 = 0x23;
inline constexpr std::uint8_t reqActuatorExit = 0x24;
inline constexpr std::uint8_t reqActuatorSpare = 0x26;
inline constexpr std::uint8_t reqAdjustSelect = 0x27;
inline constexpr std::uint8_t reqAdjustStart = 0x28;
inline constexpr std::uint8_t reqAdjustButton1 = 0x29;
inline constexpr std::uint8_t reqAdjustButton2 = 0x2A;
inline constexpr std::uint8_t reqAdjustExit = 0x2B;
inline constexpr std::uint8_t reqAdjustSpare = 0x2C;
inline constexpr std::uint8_t reqActuatorButton3 = 0x2D;
inline constexpr std::uint8_t reqAdjustButton3 = 0x2E;
inline constexpr std::uint8_t reqAddParam = 0x30;
inline constexpr std::uint8_t reqStartStream = 0x31;
inline constexpr std::uint8_t reqStopStream = 0x32;
inline constexpr std::uint8_t reqResetContext = 0x36;
inline constexpr std::uint8_t reqVehicleYear = 0x43;
inline constexpr std::uint8_t reqMessageAnswer = 0x50;
inline constexpr std::uint8_t reqDataEntry = 0x56;
inline constexpr std::uint8_t reqProgramAdapter = 0x60;
inline constexpr std::uint8_t reqProgramAdapterEx = 0x61;
inline constexpr std::uint8_t reqReadSerial = 0x69;
inline constexpr std::uint8_t reqIdentify = 0x72;
inline constexpr std::uint8_t reqReset = 0x74;
inline constexpr std::uint8_t reqProbe = 0x80;
inline constexpr std::uint8_t reqFileWrite = 0xB0;
inline constexpr std::uint8_t reqFileRead = 0xB1;
inline constexpr std::uint8_t reqFileInfo = 0xB2;
inline constexpr std::uint8_t reqFileRun = 0xB3;
inline constexpr std::uint8_t reqSetLanguage = 0xBB;
inline constexpr std::uint8_t reqFileDelete = 0xBD;
inline constexpr std::uint8_t reqKeepAlive = 0xDA;

// The answer to the scanner's extra question number 1 to 8 (reqInfoAnswer); 0 when out of range.
constexpr std::uint8_t reqInfoAnswer(int question) {
    // Question n picks entry n - 1: question 1 gives 0x40, question 4 gives 0x44 and question 8
    // gives 0x3E. 0x43 is not in the table, so these labels never collide with reqVehicleYear in
    // the same switch. A switch that uses them fails to compile if any of them equals another
    // label in it.
    constexpr std::uint8_t codes[] = {0x40, 0x41, 0x42, 0x44, 0x45, 0x46, 0x47, 0x3E};
    // Question 0, 9 or a negative number gives 0, the same byte as ansProgramLoaded. The range
    // check keeps codes[question - 1] inside the array.
    return question >= 1 && question <= 8 ? codes[question - 1] : 0;
}

// Answers
inline constexpr std::uint8_t ansProgramLoaded = 0x00;
inline constexpr std::uint8_t ansModelAccepted = 0x01;
inline constexpr std::uint8_t ansVersion = 0x0F;
inline constexpr std::uint8_t ansEcuId = 0x14;
inline constexpr std::uint8_t ansInfoText = 0x15;
inline constexpr std::uint8_t ansFaultText = 0x16;
inline constexpr std::uint8_t ansValidParams = 0x1E;
inline constexpr std::uint8_t ansParamAdded = 0x30;
inline constexpr std::uint8_t ansFaultsKind1 = 0x32;
inline constexpr std::uint8_t ansFaultKind2 = 0x34;
inline constexpr std::uint8_t ansParamValues = 0x35;
inline constexpr std::uint8_t ansFaultsKind0 = 0x36;
inline constexpr std::uint8_t ansFaultsDone = 0x37;
inline constexpr std::uint8_t ansFaultsCleared = 0x38;
inline constexpr std::uint8_t ansProtocolNotFound = 0x3D;
inline constexpr std::uint8_t ansRequestUnavailable = 0x3E;
inline constexpr std::uint8_t ansProtocolUnsupported = 0x3F;
inline constexpr std::uint8_t ansLinkActive = 0x40;
inline constexpr std::uint8_t ansLinkInactive = 0x41;
inline constexpr std::uint8_t ansActuatorEnd1 = 0x43;
inline constexpr std::uint8_t ansActuatorEnd2 = 0x45;
inline constexpr std::uint8_t ansMessage46 = 0x46;
inline constexpr std::uint8_t ansMessage47 = 0x47;
inline constexpr std::uint8_t ansSignalMessage = 0x4F;
inline constexpr std::uint8_t ansEvent50 = 0x50;
inline constexpr std::uint8_t ansEvent51 = 0x51;
inline constexpr std::uint8_t ansMessage = 0x52;
inline constexpr std::uint8_t ansTimedMessage = 0x53;
inline constexpr std::uint8_t ansRemoveMessages = 0x54;
// Same value as frameformat::kAckCommand. When this answer is decoded, the held command is
// replaced with the frame's byte 2.
inline constexpr std::uint8_t ansAck = 0x55;
inline constexpr std::uint8_t ansDataEntry = 0x56;
inline constexpr std::uint8_t ansTextMessage = 0x57;
inline constexpr std::uint8_t ansTimedTextMessage = 0x58;
inline constexpr std::uint8_t ansProgramRefused = 0x5A;
inline constexpr std::uint8_t ansSerial = 0x69;
inline constexpr std::uint8_t ansIdentity = 0x72;
// 0xB1 and 0xB2 share their values with reqFileRead and reqFileInfo. ansFileSize is read as a
// little-endian 32-bit number from bytes 2 to 5.
inline constexpr std::uint8_t ansFileSize = 0xB1;
inline constexpr std::uint8_t ansFileInfo = 0xB2;
inline constexpr std::uint8_t ansBusy = 0xBB;
inline constexpr std::uint8_t ansParamUnavailable = 0xF3;
inline constexpr std::uint8_t ansContextReset = 0xF8;
inline constexpr std::uint8_t ansActuatorRefused = 0xFB;
inline constexpr std::uint8_t ansAdjustRefused = 0xFC;
inline constexpr std::uint8_t ansModelRefused = 0xFD;
inline constexpr std::uint8_t ansAdapterError = 0xFF;
