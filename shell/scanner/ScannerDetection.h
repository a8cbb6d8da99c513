#pragma once

// Finds the scanner when it is plugged in, identifies it, follows its language, keeps its serial
// number in the settings and hands over to the recording download. The identification's exchanges
// run on a worker thread that holds the scanner; the rest (settings, dialogs, the download) runs on
// the main thread. The main window forwards its USB events and its status bar to this object.

#include <QObject>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <thread>

class QTimer;
class TDiagFLX;
class TFrame;
class TLangDispatcher;
class TSerial;
struct ScannerIdentity;

struct ScannerDetectionTimeouts {
    int RetryMs = 500; // between port search attempts
    // After the port opens a reset goes out, and the line must then be quiet this long before
    // the identification's requests: a scanner whose download was cut short is still sending the
    // rest of the file (a ten-minute recording takes 80 s at the line's rate), for at most
    // SettleLimitMs; past that the identification goes ahead, and is searched again unanswered.
    int SettleMs = 1000;
    int SettleLimitMs = 600000;
    int AnswerMs = 3000;         // each identification answer
    int EmptyListRetryMs = 5000; // after an arrival, how long an empty port list is searched again
    int NoAnswerRetries = 5;     // identifications without answers searched again, per arrival
};

struct IdentificationResult {
    bool serialAnswered = false;
    std::uint32_t serial = 0;
    std::optional<int> language; // 1 to 3, when the identity answer carried one
    bool downloadRun = false;
};

class ScannerDetection : public QObject {
    Q_OBJECT
public:
    ScannerDetection(TSerial& serial, TFrame& frame, TDiagFLX& settings, TLangDispatcher& languages,
                     QObject* parent = nullptr);
    // Stops an identification under way (one wait slice at most); its result is dropped.
    ~ScannerDetection() override;

    ScannerDetectionTimeouts Timeouts;

    // The port search's list of scanner ports; by default the link's search (BuscaPortas).
    std::function<QStringList()> ListPorts;
    // The recording download, run once a scanner that arrived (or was there at start-up) is
    // identified with a serial number.
    std::function<void()> Download;
    // Disables and enables the tile area around the download.
    std::function<void(bool enabled)> SetTilesEnabled;
    // Refreshes the status bar.
    std::function<void()> MostraStatus;
    // Shows a notice in the status bar (empty: none); an identification that got no answers says
    // so.
    std::function<void(const QString& text)> StatusNotice;

    QTimer* TmrRead() const { return FTmrRead; }

    // The USB arrival handler (also called once at start-up): the scanner found is identified and
    // its recordings downloaded.
    void USBIn();
    // The USB removal handler.
    void USBOut();
    // One port search attempt.
    void TmrReadTimer();
    // Starts the identification on the open port; false (nothing started) while one, a recorder
    // run or another holder of the scanner is under way. Busy() tells when it has ended.
    bool LeZentiq();
    // What the last identification found.
    const IdentificationResult& LastResult() const { return FLast; }
    // The recording download with the tile area disabled, and the status bar refreshed after it;
    // false when there is no download to run.
    bool RunDownload();

    // True while an identification or its download runs.
    bool Busy() const { return FBusy; }

private:
    // Arms the port search, which opens and identifies the scanner's port.
    void ArmSearch();
    // On the main thread once the exchanges are over: the codec, the language, the settings, the
    // download.
    void Finish(const ScannerIdentity& identity);
    void ReportNoPermission(const QString& port);
    // Saves the settings; the first failure of the run is reported.
    void SaveSettings();

    TSerial& FSerial;
    TFrame& FFrame;
    TDiagFLX& FSettings;
    TLangDispatcher& FLanguages;
    QTimer* FTmrRead = nullptr;
    bool FBusy = false;
    bool FTickWhileBusy = false;
    qint64 FArrivalMs = -1;
    bool FPermissionReported = false;
    bool FSaveFailureReported = false;
    int FNoAnswerRetriesLeft = 0;
    // A scanner arrived and has not had its recordings looked at yet.
    bool FDownloadDue = false;
    IdentificationResult FLast;
    // The scanner hold taken for the exchanges.
    bool FHolding = false;
    std::atomic<bool> FCancel{false};
    std::thread FWorker;
};
