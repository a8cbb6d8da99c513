#pragma once

// Programs the scanner's recorder for the chosen system and parameters: the checks, the
// system's questions and the vehicle year, the 51-byte configuration written as the scanner's
// file "DIAGFILE.LOG", and success reported only once the scanner confirms the file.

#include "recorder/io/RecorderTimeouts.h"
#include "recorder/io/RecordingConfigBuilder.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TFrame;
class TSerial;

// The selection the programming run takes from the system page.
struct ProgrammingSelection {
    int id_sistema = 0;
    int id_modelo = 0;
    std::uint16_t codigoModeloDiag = 0;
    QString progMultiplex;
    QList<int> ticked; // parameter codes of the ticked rows, in list order
};

enum class ProgrammingOutcome {
    Programmed,
    Refused,          // a check failed; nothing was written
    Cancelled,        // the year prompt was cancelled
    RecordingPending, // a recording is still on the scanner; nothing was written
    Failed,           // the scanner did not confirm
    Busy,             // another programming run or a download is under way, or the line is still
                      // settling after a transfer; nothing was done
};

// Lowest firmware that records.
inline constexpr std::uint16_t kRecorderFirmware = 0x0208;

// The system's questions with their texts and options, in Portuguese; nothing (with the
// database's error) when a query fails.
std::optional<std::vector<TInfoAdicional>> LoadInfoAdicional(const QSqlDatabase& catalogue,
                                                             int model, int system, QString* error);

class RecorderProgramming {
public:
    RecorderProgramming(TSerial& serial, TFrame& frame, QSqlDatabase catalogue,
                        RecorderTimeouts timeouts = {});

    ProgrammingOutcome diagClick(const ProgrammingSelection& selection);

    // Runs the download when the user accepts it after a refusal for a pending recording.
    std::function<void()> OfferDownload;

    // The bytes written by the last successful run (for the caller's log).
    std::optional<RecordingConfigBytes> LastWritten;

    // True while a programming run (with a download it offered) is under way.
    static bool Running();

private:
    ProgrammingOutcome Refuse(const QString& text, int type);
    ProgrammingOutcome Fail(const QString& text);
    ProgrammingOutcome WriteConfiguration(const RecordingConfigBytes& bytes);

    TSerial& FSerial;
    TFrame& FFrame;
    QSqlDatabase FCatalogue;
    const RecorderTimeouts FTimeouts;
};
