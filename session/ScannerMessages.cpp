/*
 * Moves a scanner message from a reader thread to its screen. TakeScannerMessage filters and
 * acknowledges the frame on the reader's side. The lookup functions turn its numbers into
 * catalogue texts on the screen's side. SendMessageAnswer writes the user's answer under a bounded
 * wait for the lock.
 */
#include "session/ScannerMessages.h"

#include "link/FrameCommands.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "link/Windows1252.h"
#include "session/SessionSteps.h"

#include <QSqlQuery>
#include <QVariant>

std::optional<ScannerMessage> TakeScannerMessage(TSerial& serial, TFrame& frame) {
    const std::uint8_t cmd = frame.cmd();
    // Acknowledgement frames and any other command give nullopt, with nothing written.
    if (frame.Ack() ||
        (cmd != ansMessage && cmd != ansTimedTextMessage && cmd != ansRemoveMessages))
        return std::nullopt;
    ScannerMessage m;
    m.cmd = cmd;
    // A removal carries only its command; the other fields keep their defaults of 0 and empty.
    if (cmd != ansRemoveMessages) {
        m.msg = frame.DiagMsg();
        m.btn1 = frame.DiagBtn1();
        m.btn2 = frame.DiagBtn2();
        m.text = frame.DiagMsgTxt();
    }
    frame.BuildAck(cmd);
    serial.Write(frame.Frame);
    return m;
}

QString ScannerMessageText(const QSqlDatabase& catalogue, int number, int language) {
    QSqlQuery q(catalogue);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select texto_mensagem from mensagens_para_usuario "
                             "where codigo_mensagem = ? and codigo_idioma = ?"));
    q.addBindValue(number);
    q.addBindValue(language);
    // A failed query and a missing row both give an empty text.
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

ScannerMessageTexts LookUpScannerMessage(const QSqlDatabase& catalogue, const ScannerMessage& m,
                                         int language) {
    ScannerMessageTexts t;
    t.msg = ScannerMessageText(catalogue, m.msg, language);
    t.btn1 = ScannerMessageText(catalogue, m.btn1, language);
    t.btn2 = ScannerMessageText(catalogue, m.btn2, language);
    if (!m.text.isEmpty())
        t.msg +=
            QLatin1Char(' ') +
            DecodeWindows1252(std::span(reinterpret_cast<const std::uint8_t*>(m.text.constData()),
                                        static_cast<std::size_t>(m.text.size())));
    return t;
}

bool SendMessageAnswer(TSerial& serial, TFrame& frame, std::optional<int> resp, int lockMs) {
    // Without the lock within lockMs, nothing is written and the codec's answer code is left as it
    // was.
    if (!serial.WaitForLock(lockMs))
        return false;
    if (resp)
        frame.SetDiagMsgResp(*resp);
    const bool ok = WriteRequest(serial, frame, reqMessageAnswer);
    serial.Unlock();
    return ok;
}
