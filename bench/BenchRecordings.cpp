/*
 * Generates a benchmark recording on its first request and reuses it afterwards. The file name
 * holds only the hours and the parameter count, so each such pair is written once under the
 * system's temporary folder, and later calls just return the path.
 */
#include "bench/BenchRecordings.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <string>

QString CachedRecording(const QString& folder, int hours, int params, std::uint16_t firstCode,
                        recgen::RecordingSpec spec) {
    const QString dir = QDir::temp().filePath(folder);
    QDir().mkpath(dir);
    const QString base = QDir(dir).filePath(QStringLiteral("H%1P%2").arg(hours).arg(params));
    // Only the file's presence is checked, so a later call with the same hours and params but
    // another spec returns the file already written.
    if (!QFileInfo::exists(base + QStringLiteral(".VLM"))) {
        spec.params.clear();
        for (int k = 0; k < params; ++k)
            spec.params.push_back(static_cast<std::uint16_t>(firstCode + k));
        // Two hours, for example, gives 7200 seconds.
        spec.seconds = hours * 3600.0;
        spec.samplesPerSecond = 10;
        spec.faultEverySeconds = 600;
        std::string error;
        if (!recgen::WriteRecording(recgen::GenerateRecording(spec), base.toStdString(), &error))
            qFatal("%s", error.c_str());
    }
    return base + QStringLiteral(".VLM");
}
