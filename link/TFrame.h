#pragma once

// The frame codec: builds request frames from typed request fields and decodes answer frames into
// typed answer fields and the two answer tables. One object serves the whole program; its fields
// keep their values from one exchange to the next until something overwrites them.

#include "link/TBufferCom.h"
#include "link/TFalhasList.h"
#include "link/TPIDResultList.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <mutex>

class FrameReader;

class TFrame {
public:
    // ParseError values
    static constexpr std::int32_t kParseOk = 0;
    static constexpr std::int32_t kParseChecksum = 1000;
    // Nothing received, or a length byte of 0: not a frame.
    static constexpr std::int32_t kParseNoFrame = 1001;

    static constexpr int kValidParams = 1024;

    TFrame();
    TFrame(const TFrame&) = delete;
    TFrame& operator=(const TFrame&) = delete;

    // Builds the request for cmd() into Frame. True when cmd() has a payload rule. False for a
    // command without one (the empty-payload frame is built) and when the payload cannot be built
    // (too long for the length byte, or a character that is not hexadecimal where hex is needed);
    // in that case Frame holds the well-formed empty-payload frame.
    bool Build();
    // True when the last Build had a payload rule for its command but could not build the
    // payload from the request fields: such a frame must not be sent.
    bool BuildRefused() const { return fBuildRefused; }
    void BuildAck(std::uint8_t cmd);
    // Appends the checksum of the whole buffer, high byte first.
    void Cks();
    // Checks and decodes one received frame. Reads nothing outside buf[0, size) nor past the
    // frame's own L + 3 bytes.
    bool Parse(const std::uint8_t* buf, int size);
    bool Parse();

    void Lock();
    void Unlock();
    void Clear();
    void ClearBuffers();
    void FrameClear();
    void StringToFrame(const QByteArray& s);

    // Link level
    std::uint8_t cmd() const { return fCmd; }
    void SetCmd(std::uint8_t v) { fCmd = v; }
    bool Ack() const { return fAck; }
    bool ValidaFrame() const { return FValidaFrame; }
    void SetValidaFrame(bool v) { FValidaFrame = v; }
    std::int32_t ParseError() const { return fParseError; }
    int FrameSize() const { return static_cast<int>(Frame.size()); }
    void SetFrameSize(int size);
    QString FrameToHex() const;
    QString FrameToString() const;

    // Request fields
    std::uint16_t CodigoModeloDiag() const { return FCodigoModeloDiag; }
    void SetCodigoModeloDiag(std::uint16_t v) { FCodigoModeloDiag = v; }
    std::int32_t PID() const { return FPID; }
    void SetPID(std::int32_t v) { FPID = v; }
    std::int32_t PIDPriority() const { return FPIDPriority; }
    void SetPIDPriority(std::int32_t v) { FPIDPriority = v; }
    std::int32_t Atuador() const { return FAtuador; }
    void SetAtuador(std::int32_t v) { FAtuador = v; }
    std::int32_t Ajuste() const { return FAjuste; }
    void SetAjuste(std::int32_t v) { FAjuste = v; }
    std::uint8_t RespInfoAdicional() const { return FRespInfoAdicional; }
    void SetRespInfoAdicional(std::uint8_t v) { FRespInfoAdicional = v; }
    std::int32_t AnoVeiculo() const { return FAnoVeiculo; }
    void SetAnoVeiculo(std::int32_t v) { FAnoVeiculo = v; }
    std::int32_t DiagMsgResp() const { return FDiagMsgResp; }
    void SetDiagMsgResp(std::int32_t v) { FDiagMsgResp = v; }
    const QByteArray& EntradaDados() const { return FEntradaDados; }
    void SetEntradaDados(const QByteArray& v) { FEntradaDados = v; }
    std::int32_t TipoDado() const { return FTipoDado; }
    void SetTipoDado(std::int32_t v) { FTipoDado = v; }
    const QString& Programacao() const { return FProgramacao; }
    void SetProgramacao(const QString& v) { FProgramacao = v; }
    const QByteArray& FileName() const { return fFilename; }
    void SetFileName(const QByteArray& v) { fFilename = v; }
    std::uint16_t Folder() const { return fFolder; }
    void SetFolder(std::uint16_t v) { fFolder = v; }
    std::uint32_t FileSize() const { return fFileSize; }
    void SetFileSize(std::uint32_t v) { fFileSize = v; }
    std::uint8_t Idioma() const { return Fidioma; }
    void SetIdioma(std::uint8_t v) { Fidioma = v; }

    // Answer fields
    const QString& VersaoSW() const { return FVersaoSW; }
    void SetVersaoSW(const QString& v) { FVersaoSW = v; }
    const QString& UCE() const { return FUCE; }
    void SetUCE(const QString& v) { FUCE = v; }
    const QString& InfoTxt() const { return FInfoTxt; }
    void SetInfoTxt(const QString& v) { FInfoTxt = v; }
    std::int32_t DiagMsg() const { return FDiagMsg; }
    void SetDiagMsg(std::int32_t v) { FDiagMsg = v; }
    std::int32_t DiagBtn1() const { return FDiagBtn1; }
    void SetDiagBtn1(std::int32_t v) { FDiagBtn1 = v; }
    std::int32_t DiagBtn2() const { return FDiagBtn2; }
    void SetDiagBtn2(std::int32_t v) { FDiagBtn2 = v; }
    std::int32_t DiagMsgTime() const { return FDiagMsgTime; }
    void SetDiagMsgTime(std::int32_t v) { FDiagMsgTime = v; }
    // The scanner's 8-bit text; DecodeWindows1252 (link/Windows1252.h) turns it into a QString.
    const QByteArray& DiagMsgTxt() const { return FDiagMsgTxt; }
    void SetDiagMsgTxt(const QByteArray& v) { FDiagMsgTxt = v; }
    std::int32_t TamanhoDado() const { return FTamanhoDado; }
    void SetTamanhoDado(std::int32_t v) { FTamanhoDado = v; }
    std::uint32_t Serie() const { return fSerie; }
    void SetSerie(std::uint32_t v) { fSerie = v; }
    std::uint16_t VersaoFirmware() const { return fVersaoFirmware; }
    void SetVersaoFirmware(std::uint16_t v) { fVersaoFirmware = v; }
    QString VersaoFirmwareS() const;
    std::int32_t TipoEquipamento() const { return fTipoEquipamento; }
    void SetTipoEquipamento(std::int32_t v) { fTipoEquipamento = v; }
    QString TipoEquipamentoStr() const;
    std::uint16_t ServicePack() const { return fServicePack; }
    void SetServicePack(std::uint16_t v) { fServicePack = v; }
    bool FSIntegrity() const { return fFS; }
    std::int32_t Empresa() const { return fEmpresa; }
    void SetEmpresa(std::int32_t v) { fEmpresa = v; }
    std::uint64_t UUID() const { return fUUID; }
    void SetUUID(std::uint64_t v) { fUUID = v; }
    std::uint64_t CRC() const { return fCRC; }
    void SetCRC(std::uint64_t v) { fCRC = v; }

    TBufferCom Frame;
    TPIDResultList PIDResults;
    TFalhasList Falhas;
    // Valid parameter codes from answer 0x1E; unused entries are -1 once a first page arrived.
    std::array<std::int32_t, kValidParams> ParametrosValidos{};
    // True when the pages 1 to N of the 0x1E list arrived in order.
    bool FlagParametroValido = false;

private:
    enum class PayloadResult { Built, NoRule, Refused };
    PayloadResult AppendRequestPayload();
    void DecodeAnswer(const FrameReader& r);
    void DecodeFaultText(const FrameReader& r);
    void DecodeValidParams(const FrameReader& r);
    void DecodeFaults(const FrameReader& r, std::uint8_t kind);
    void DecodeParamValues(const FrameReader& r);
    void DecodeIdentity(const FrameReader& r);

    std::uint8_t fCmd = 0;
    QByteArray fFilename;
    std::uint16_t fFolder = 0;
    std::uint64_t fCRC = 0;
    std::int32_t fParseError = 0;
    bool fBuildRefused = false;
    std::uint32_t fSerie = 0;
    std::uint16_t fVersaoFirmware = 0;
    std::uint16_t fServicePack = 0;
    std::int32_t fTipoEquipamento = 0;
    bool fAck = false;
    std::uint32_t fFileSize = 0;
    std::uint8_t Fidioma = 0;
    bool fFS = false;
    std::uint64_t fUUID = 0;
    std::int32_t fEmpresa = 0;
    QString FProgramacao;
    QString FVersaoSW;
    std::uint16_t FCodigoModeloDiag = 0;
    std::int32_t FDiagMsg = 0;
    std::int32_t FDiagBtn1 = 0;
    std::int32_t FDiagBtn2 = 0;
    std::int32_t FDiagMsgResp = 0;
    std::int32_t FPID = 0;
    std::int32_t FPIDPriority = 0;
    QString FUCE;
    std::uint8_t FRespInfoAdicional = 0;
    std::int32_t FDiagMsgTime = 0;
    std::int32_t FAtuador = 0;
    std::int32_t FAjuste = 0;
    std::int32_t FTamanhoDado = 0;
    QByteArray FEntradaDados;
    std::int32_t FTipoDado = 0;
    std::mutex FCriticalSection;
    bool FValidaFrame = false;
    QByteArray FDiagMsgTxt;
    std::int32_t FAnoVeiculo = 0;
    QString FInfoTxt;
    // Next 0x1E page expected; 0 while no list is being received in order.
    int fNextValidParamsPage = 0;
    int fValidParamsCount = 0;
};
