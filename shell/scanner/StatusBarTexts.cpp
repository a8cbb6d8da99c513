/*
 * Builds the status bar's texts from the scanner state and writes them into label panels.
 * MakeStatusTexts turns the serial number, port, service pack and firmware word into strings
 * through a caller-supplied key lookup. FillStatusBar then copies those strings into the first
 * four of the five panels, skipping any null panel and never touching the fifth.
 */
#include "shell/scanner/StatusBarTexts.h"

#include <QLabel>

QString FirmwareText(std::uint16_t versaoFirmware) {
    // The high byte goes first, and precision .2 on an integer pads with zeros to at least two
    // digits, so a byte above 99 prints three digits: 0x6405 gives "10005".
    return QString::asprintf("%.2d%.2d", versaoFirmware >> 8, versaoFirmware & 0xFF);
}

StatusTexts MakeStatusTexts(std::int32_t nrSerie, const QString& btPort, std::uint16_t servicePack,
                            std::uint16_t versaoFirmware,
                            const std::function<QString(const QString&)>& text) {
    StatusTexts t;
    const bool hasPort = !btPort.isEmpty();
    // The drawn text and its colour depend only on the port, not on the serial number: green with
    // the port name when a port is known, red with the bare prefix when it is not.
    t.bluetoothDrawn = text(QStringLiteral("IDS_23")) + (hasPort ? btPort : QString());
    t.bluetoothColour = hasPort ? QColor(0x00, 0x80, 0x00) : QColor(0xFF, 0x00, 0x00);
    // A zero serial number selects fixed table texts for all four fields, so the service pack and
    // firmware numbers are never formatted.
    if (nrSerie == 0) {
        t.serial = text(QStringLiteral("IDS_10"));
        t.bluetooth = text(QStringLiteral("IDS_16"));
        t.servicePack = text(QStringLiteral("IDS_12"));
        t.firmware = text(QStringLiteral("IDS_11"));
        return t;
    }
    t.serial = text(QStringLiteral("IDS_17")) + QString::number(nrSerie);
    t.servicePack = text(QStringLiteral("IDS_37")) + QString::number(servicePack);
    t.firmware = text(QStringLiteral("IDS_35")) + FirmwareText(versaoFirmware);
    // Unlike bluetoothDrawn, an empty port falls back here to a separate key rather than to the
    // bare prefix.
    t.bluetooth =
        hasPort ? text(QStringLiteral("IDS_23")) + btPort : text(QStringLiteral("IDS_16"));
    return t;
}

void FillStatusBar(const std::array<QLabel*, 5>& panels, const StatusTexts& texts) {
    if (panels[0] != nullptr)
        panels[0]->setText(texts.serial);
    if (QLabel* bt = panels[1]; bt != nullptr) {
        // The panel shows only the drawn text, bold, at its left and top.
        bt->setText(texts.bluetoothDrawn);
        // The full text goes to the accessible name, so assistive tools can still read it while
        // the panel draws bluetoothDrawn.
        bt->setAccessibleName(texts.bluetooth);
        bt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QFont f = bt->font();
        f.setBold(true);
        bt->setFont(f);
        QPalette p = bt->palette();
        // WindowText is the palette role QLabel draws its text with, so this recolours the label's
        // text.
        p.setColor(QPalette::WindowText, texts.bluetoothColour);
        bt->setPalette(p);
    }
    if (panels[2] != nullptr)
        panels[2]->setText(texts.servicePack);
    if (panels[3] != nullptr)
        panels[3]->setText(texts.firmware);
}
