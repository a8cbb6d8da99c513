/*
 * Programs the scanner to record. diagClick checks the port, the selection and the firmware, loads
 * the extra questions from the catalogue, and stops while an earlier recording is still on the
 * scanner. It then asks for the year and the answers, builds the configuration bytes and hands
 * them to WriteConfiguration. A run flag and a scanner hold cover the whole run. Each refusal or
 * failure shows a dialog and returns its outcome.
 */
#include "recorder/io/RecorderProgramming.h"

#include "data/DialogPresenter.h"
#include "data/MessageDlg.h"
#include "data/TDiagFLX.h"
#include "link/FrameCommands.h"
#include "link/ScannerHold.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "recorder/io/LineSettle.h"
#include "recorder/io/RecorderExchange.h"
#include "recorder/io/RecorderTexts.h"
#include "recorder/io/RecordingDownload.h"
#include "recorder/io/ScopedRunFlag.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const char* const kConfigFile = "DIAGFILE.LOG";
const char* const kLogFile = "LOGFILE.LOG";
constexpr int kPortuguese = 1;
// Four characters is both the entry's size and the only length a typed year may have.
constexpr int kYearLength = 4;
constexpr int kYearClass = 99; // digits only

// Read by Running(); diagClick hands it to a ScopedRunFlag for the length of a run, so other runs
// and RecorderRunning keep off the port.
bool gRunning = false;

QString T(const char* key) {
    return RecorderText(key);
}

// Prepares sql, binds the values in order to its placeholders and runs it, passing the driver's
// error text to error when given. The caller reuses one query, so each prepare drops the previous
// result set.
bool Run(QSqlQuery& q, const QString& sql, std::initializer_list<int> values, QString* error) {
    q.prepare(sql);
    for (int v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

} // namespace

// First reads every question code for the model and system, then fetches each question's
// Portuguese title and up to two options. A question without a translation keeps an empty title,
// and one with a single option keeps the default second button. Any failing query returns nullopt.
std::optional<std::vector<TInfoAdicional>>
LoadInfoAdicional(const QSqlDatabase& catalogue, int model, int system, QString* error) {
    std::vector<TInfoAdicional> list;
    QSqlQuery q(catalogue);
    if (!Run(q,
             QStringLiteral("select * from informacao_solicitada where codigo_modelo = ? and "
                            "codigo_sistema = ?"),
             {model, system}, error))
        return std::nullopt;
    // The codes are collected first because the queries for each question reuse q and would drop
    // the rows still unread.
    while (q.next()) {
        TInfoAdicional info;
        info.codigo_info = q.value(QStringLiteral("codigo_info")).toInt();
        list.push_back(info);
    }
    for (TInfoAdicional& info : list) {
        if (!Run(q,
                 QStringLiteral("select * from traducao_info_solicitada where codigo_info = ? "
                                "and codigo_idioma = ?"),
                 {info.codigo_info, kPortuguese}, error))
            return std::nullopt;
        if (q.next())
            info.MSG = q.value(QStringLiteral("titulo_info")).toString();
        if (!Run(q,
                 QStringLiteral("select * from opcoes_sistema_selecionado where codigo_info = ? "
                                "and codigo_idioma = ?"),
                 {info.codigo_info, kPortuguese}, error))
            return std::nullopt;
        if (q.next()) {
            info.btn1msg = q.value(QStringLiteral("titulo_opcao")).toString();
            info.btn1cod = q.value(QStringLiteral("codigo_resultado_opcao")).toInt();
            if (q.next()) {
                info.btn2msg = q.value(QStringLiteral("titulo_opcao")).toString();
                info.btn2cod = q.value(QStringLiteral("codigo_resultado_opcao")).toInt();
            }
        }
    }
    return list;
}

RecorderProgramming::RecorderProgramming(TSerial& serial, TFrame& frame, QSqlDatabase catalogue,
                                         RecorderTimeouts timeouts)
    : FSerial(serial), FFrame(frame), FCatalogue(std::move(catalogue)), FTimeouts(timeouts) {}

ProgrammingOutcome RecorderProgramming::Refuse(const QString& text, int type) {
    MessageDlgEx(T("IDS_0"), text, type, {T("IDS_27")}, 1, type == mtWarning ? 1 : 0);
    return ProgrammingOutcome::Refused;
}

ProgrammingOutcome RecorderProgramming::Fail(const QString& text) {
    MessageDlgEx(T("IDS_0"), text, mtError, {T("IDS_27")}, 1, 0);
    return ProgrammingOutcome::Failed;
}

bool RecorderProgramming::Running() {
    return gRunning;
}

ProgrammingOutcome RecorderProgramming::diagClick(const ProgrammingSelection& s) {
    // The recorder's waits let timers and posted events run: a run started from one of them
    // would talk to the scanner in the middle of the one under way.
    // A diagnosis session or a search holds the port too.
    if (LineSettling()) {
        // A settle under way is reported to the user, while the other busy states below return
        // Busy without a message.
        MessageDlgEx(T("IDS_0"), T("REC_SCANNER_FINISHING"), mtInformation, {T("IDS_27")}, 1, 1);
        return ProgrammingOutcome::Busy;
    }
    if (gRunning || RecordingDownload::Running() || ScannerHold::Held())
        return ProgrammingOutcome::Busy;
    // The settings as they are on disk now.
    if (DiagFLX != nullptr)
        DiagFLX->Reload();
    const ScopedRunFlag running(gRunning);
    const ScopedScannerHold hold;
    // Cleared at the start, so after any outcome but Programmed it holds nothing from an earlier
    // run.
    LastWritten.reset();
    if (!FSerial.Connected())
        return Refuse(T("IDS_220"), mtInformation);
    if (s.ticked.isEmpty())
        return Refuse(T("IDS_226"), mtWarning);
    // An early check against the slot count; BuildRecordingConfig checks again and may refuse for
    // the same reason.
    if (s.ticked.size() > static_cast<qsizetype>(RecordingConfig::kSlots))
        return Refuse(T("REC_TOO_MANY_PARAMS"), mtWarning);
    if (!ValidProgrammingString(s.progMultiplex))
        return Refuse(T("REC_BAD_PROGRAMMING"), mtError);
    // The firmware of the scanner on this connection, asked now: values left in the codec may
    // belong to an earlier scanner. Until the configuration is written, a missing answer is the
    // scanner not answering: nothing was written.
    if (Exchange(FSerial, FFrame, reqIdentify, FTimeouts.AnswerMs, {ansIdentity, false}) !=
        ExchangeResult::Answered)
        return Fail(T("REC_PROGRAM_NO_ANSWER"));
    // A scanner below the recorder firmware is refused before anything is read from or written to
    // it.
    if (FFrame.VersaoFirmware() < kRecorderFirmware)
        return Refuse(T("IDS_223"), mtInformation);

    QString dbError;
    auto questions = LoadInfoAdicional(FCatalogue, s.id_modelo, s.id_sistema, &dbError);
    if (!questions)
        return Refuse(T("REC_CATALOGUE_ERROR") + dbError, mtError);
    // The year question takes an answer slot of its own, so it is counted in the fit test and
    // asked for below.
    const bool asksYear = SystemAsksYear(s.id_sistema);
    // Counted before anything is asked: a system that cannot fit is refused up front.
    if (!AnswerSlotsFit(asksYear, questions->size()))
        return Refuse(T("REC_TOO_MANY_ANSWERS"), mtWarning);

    // An old recording must never be paired with a new configuration.
    const ExchangeResult pending = FileExchange(FSerial, FFrame, reqFileInfo, kLogFile,
                                                FTimeouts.AnswerMs, {ansFileInfo, false});
    if (pending != ExchangeResult::Answered)
        return Fail(T("REC_PROGRAM_NO_ANSWER"));
    // A log file CRC above 1 is taken as a recording still on the scanner. The run ends whether or
    // not a download is chosen, so no configuration is written over that recording.
    if (FFrame.CRC() > 1) {
        const int answer = MessageDlgEx(T("IDS_0"), T("REC_RECORDING_PENDING"), mtConfirmation,
                                        {T("IDS_45"), T("IDS_46")}, 1, 2);
        if (answer == 1 && OfferDownload)
            OfferDownload();
        return ProgrammingOutcome::RecordingPending;
    }

    RecordingConfigInput input;
    input.system = s.id_sistema;
    input.model = s.id_modelo;
    input.codigoModeloDiag = s.codigoModeloDiag;
    input.progMultiplex = s.progMultiplex;
    input.params = s.ticked;
    if (asksYear) {
        DataEntryRequest prompt;
        prompt.Msg = T("IDS_246");
        prompt.TamanhoDados = kYearLength;
        prompt.TipoEntradaDados = kYearClass;
        const DataEntryResult year = Presenter().EnterData(prompt);
        // Any result other than 1 ends the run as Cancelled, with no message.
        if (year.Res != 1)
            return ProgrammingOutcome::Cancelled;
        // An empty entry leaves the year unset and goes on. Typed text must be exactly four
        // characters that toInt accepts: "2024" passes, while "24" and "20a4" are refused.
        if (!year.Dados.isEmpty()) {
            bool ok = false;
            const int value = year.Dados.toInt(&ok);
            if (!ok || year.Dados.size() != kYearLength)
                return Refuse(T("IDS_246"), mtWarning);
            input.year = value;
        }
    }
    // Questions are asked in catalogue order, and AnswerByte turns the pressed button into the
    // byte kept in Res.
    for (TInfoAdicional& info : *questions) {
        const int pressed = MessageDlgEx(T("IDS_0"), info.MSG + QLatin1Char('?'), mtConfirmation,
                                         {info.btn1msg, info.btn2msg}, 0, 0);
        info.Res = AnswerByte(info, pressed);
    }
    input.answers = std::move(*questions);

    const RecordingConfigBuild built = BuildRecordingConfig(input);
    // Each refusal reuses the text of the matching early check; any other refusal shows the
    // bad-code text.
    if (!built.bytes) {
        switch (built.refusal) {
        case ConfigRefusal::BadProgramming:
            return Refuse(T("REC_BAD_PROGRAMMING"), mtError);
        case ConfigRefusal::TooManyAnswers:
            return Refuse(T("REC_TOO_MANY_ANSWERS"), mtWarning);
        case ConfigRefusal::TooManyParameters:
            return Refuse(T("REC_TOO_MANY_PARAMS"), mtWarning);
        case ConfigRefusal::NoParameters:
            return Refuse(T("IDS_226"), mtWarning);
        default:
            return Refuse(T("REC_BAD_CODE"), mtError);
        }
    }
    return WriteConfiguration(*built.bytes);
}

// Writing takes three awaited steps. A file-write request carries the size and must be
// acknowledged. The raw bytes follow and are acknowledged within DataAnswerMs. Finally, a
// file-info request must report a CRC above 1 to show the scanner holds the file.
ProgrammingOutcome RecorderProgramming::WriteConfiguration(const RecordingConfigBytes& bytes) {
    // Purging on failure drops any partial answer, so the next request does not read it as its
    // own.
    const auto failed = [this] {
        FSerial.Purge();
        return Fail(T("REC_PROGRAM_FAILED"));
    };
    FFrame.SetFileSize(static_cast<std::uint32_t>(bytes.size()));
    if (FileExchange(FSerial, FFrame, reqFileWrite, kConfigFile, FTimeouts.AnswerMs,
                     {reqFileWrite, true}) != ExchangeResult::Answered)
        return failed();
    const TBufferCom raw(bytes.begin(), bytes.end());
    if (!FSerial.WriteEx(raw, static_cast<int>(raw.size())) ||
        ReadAnswer(FSerial, FFrame, FTimeouts.DataAnswerMs, {reqFileWrite, true}) !=
            ExchangeResult::Answered)
        return failed();
    // The scanner holds the file only when it reports it.
    if (FileExchange(FSerial, FFrame, reqFileInfo, kConfigFile, FTimeouts.AnswerMs,
                     {ansFileInfo, false}) != ExchangeResult::Answered ||
        FFrame.CRC() <= 1)
        return failed();
    // Set only after the scanner confirmed the file, so LastWritten means a configuration the
    // scanner reported holding.
    LastWritten = bytes;
    MessageDlgEx(QString(), T("IDS_249"), mtInformation, {T("IDS_27")}, 1, 0);
    return ProgrammingOutcome::Programmed;
}
