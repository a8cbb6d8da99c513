/*
 * Searches USB ports and returns the first one found. Otherwise it returns the Bluetooth port of
 * DiagFLX's settings when DiagFLX exists and has one, else an empty string.
 */
#include "ui/ScannerPort.h"

#include "data/TDiagFLX.h"
#include "link/TSerial.h"

QString ScannerPortToOpen(TSerial& serial) {
    serial.SetTipoScanner(tsUSB);
    serial.BuscaPortas();
    if (!serial.Portas().isEmpty())
        return serial.Portas().first();
    if (DiagFLX != nullptr && !DiagFLX->BTCommPort().isEmpty())
        return DiagFLX->BTCommPort();
    return {};
}
