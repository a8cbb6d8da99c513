#pragma once

// What the main window's status bar shows: the serial number from the settings, the Bluetooth
// port, and the scanner's service pack and firmware from the frame codec.

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>

class QLabel;

struct StatusTexts {
    QString serial;
    QString bluetooth;      // the panel's text property
    QString bluetoothDrawn; // what the panel shows
    QColor bluetoothColour;
    QString servicePack;
    QString firmware;
};

// The firmware word as its high and low byte, each in at least two decimal digits: 0x0310 gives
// "0316".
QString FirmwareText(std::uint16_t versaoFirmware);

// text looks a key up in the shared table.
StatusTexts MakeStatusTexts(std::int32_t nrSerie, const QString& btPort, std::uint16_t servicePack,
                            std::uint16_t versaoFirmware,
                            const std::function<QString(const QString&)>& text);

// Fills the five panels (serial, Bluetooth, service pack, firmware, spare).
void FillStatusBar(const std::array<QLabel*, 5>& panels, const StatusTexts& texts);
