// motrix3-sim: a simulated scanner on a pseudo-terminal. Prints the port's path on its first
// line of output, then answers the program until it is stopped.

#include "sim/Recording.h"
#include "sim/ScannerSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

// Exit status 2 marks a usage or start-up failure. A normal stop returns 0.
int Fail(const QString& text) {
    std::fprintf(stderr, "motrix3-sim: %s\n", qPrintable(text));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Block the stop signals before any thread starts, so that only signalfd sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("motrix3-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A simulated scanner on a pseudo-terminal. The first line printed is the path of the\n"
        "port to open (for the program: MOTRIX3_SCANNER_PORT=<path>). It runs until it gets\n"
        "SIGINT, SIGTERM or SIGHUP, or, with --until-eof, until its standard input closes.\n"
        "Without --scenario it is a healthy scanner with a few live parameters, faults, the\n"
        "list of parameters its control unit serves and scanner messages after the link."));
    parser.addHelpOption();
    const QCommandLineOption scenarioOpt(QStringLiteral("scenario"),
                                         QStringLiteral("Scenario file (JSON)."),
                                         QStringLiteral("FILE"));
    const QCommandLineOption pacedOpt(
        QStringLiteral("paced"), QStringLiteral("Send at the line's real rate, 5,760 bytes/s."));
    const QCommandLineOption recordingOpt(
        QStringLiteral("recording"),
        QStringLiteral("Hold this finished recording: NAME.VLM and the NAME.CFG beside it."),
        QStringLiteral("FILE.VLM"));
    const QCommandLineOption demoOpt(
        QStringLiteral("demo-recording"),
        QStringLiteral("Hold a generated finished recording of the given minutes (10 Hz): a "
                       "drive of the demo catalogue's Onix 1.4 LTZ, its injection's eight "
                       "parameters with limits, and three fault lists."),
        QStringLiteral("MINUTES"));
    const QCommandLineOption eofOpt(QStringLiteral("until-eof"),
                                    QStringLiteral("Also stop when standard input closes."));
    const QCommandLineOption logOpt(QStringLiteral("log"),
                                    QStringLiteral("Write the transcript to standard error."));
    parser.addOptions({scenarioOpt, pacedOpt, recordingOpt, demoOpt, eofOpt, logOpt});
    parser.process(app);

    QString error;
    // The built-in demo scenario applies unless a scenario file replaces it completely.
    sim::Scenario scenario = sim::DemoScenario();
    if (parser.isSet(scenarioOpt)) {
        auto loaded = sim::LoadScenario(parser.value(scenarioOpt), &error);
        if (!loaded)
            return Fail(error);
        scenario = std::move(*loaded);
    }
    // --paced only switches pacing on. It never turns off pacing that a scenario file set.
    if (parser.isSet(pacedOpt))
        scenario.paced = true;
    if (parser.isSet(recordingOpt) && parser.isSet(demoOpt))
        return Fail(QStringLiteral("--recording and --demo-recording exclude each other"));
    if (parser.isSet(recordingOpt)) {
        auto pair = sim::LoadRecordingPair(parser.value(recordingOpt), &error);
        if (!pair)
            return Fail(error);
        sim::HoldRecording(scenario, std::move(*pair));
    } else if (parser.isSet(demoOpt)) {
        bool ok = false;
        const uint minutes = parser.value(demoOpt).toUInt(&ok);
        // A demo recording must run from 1 to 1440 minutes.
        if (!ok || minutes == 0 || minutes > 24 * 60)
            return Fail(QStringLiteral("--demo-recording takes 1 to 1440 minutes"));
        sim::RecordingSpec spec;
        // At 10 Hz a minute holds 600 samples. For 5 minutes that is 3000 samples, with a fault
        // batch every 1000 samples.
        spec.samples = minutes * 600;
        spec.faultBatchEvery = spec.samples / 3;
        sim::HoldRecording(scenario, sim::GenerateRecording(spec));
    }

    sim::ScannerSimulator scanner(std::move(scenario));
    // The sink is set before Start so the transcript captures the first traffic.
    if (parser.isSet(logOpt))
        scanner.transcript().SetSink(
            [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); });
    std::string startError;
    if (!scanner.Start(&startError))
        return Fail(QString::fromStdString(startError));
    // std::endl flushes, so a reader waiting for the port path gets it at once.
    std::cout << scanner.SlavePath() << std::endl;

    // The stop signals are blocked for every thread, so they stay pending and are read only
    // through this descriptor.
    const int sigFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    const bool untilEof = parser.isSet(eofOpt);
    for (;;) {
        // With --until-eof unset the second descriptor is -1, which poll skips.
        pollfd fds[2] = {{sigFd, POLLIN, 0}, {untilEof ? STDIN_FILENO : -1, POLLIN, 0}};
        // The 200 ms time-out lets the loop notice a hang-up even when no signal or input arrives.
        poll(fds, 2, 200);
        if (fds[0].revents & POLLIN)
            break;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buf[256];
            // Input bytes are thrown away. A read that returns 0 (end of file) or fails ends the
            // run.
            if (::read(STDIN_FILENO, buf, sizeof buf) <= 0)
                break;
        }
        if (scanner.HungUp()) {
            std::fprintf(stderr, "motrix3-sim: the line was hung up\n");
            break;
        }
    }
    // Stop runs on every exit from the loop, whether it was a signal, end of input or a hang-up.
    scanner.Stop();
    ::close(sigFd);
    return 0;
}
