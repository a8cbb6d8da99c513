#include "recorder/RecordingFiles.h"

#include <QFile>
#include <QFileInfo>

#include <span>

namespace {

std::span<const std::uint8_t> Bytes(const QByteArray& a) {
    return {reinterpret_cast<const std::uint8_t*>(a.constData()),
            static_cast<std::size_t>(a.size())};
}

} // namespace

QString RecordingFileFilter() {
    return QStringLiteral("Arquivos VLM (*.vlm *.VLM)");
}

QString FindConfigBeside(const QString& vlmPath) {
    static const QString kExtension = QStringLiteral(".vlm");
    if (!vlmPath.endsWith(kExtension, Qt::CaseInsensitive))
        return {};
    const QString base = vlmPath.left(vlmPath.size() - kExtension.size());
    for (const char* ext : {".CFG", ".cfg"}) {
        const QString candidate = base + QLatin1String(ext);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

std::optional<RecordingConfig> LoadRecordingConfig(const QString& vlmPath, QString* reason) {
    const QString path = FindConfigBeside(vlmPath);
    if (path.isEmpty()) {
        *reason = QStringLiteral("No configuration file (.CFG) beside %1").arg(vlmPath);
        return std::nullopt;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("Cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray bytes = file.read(RecordingConfig::kSize);
    auto config = ParseRecordingConfig(Bytes(bytes));
    if (!config)
        *reason = QStringLiteral("The configuration file %1 is too short (%2 of %3 bytes)")
                      .arg(path)
                      .arg(bytes.size())
                      .arg(RecordingConfig::kSize);
    return config;
}

std::optional<LoadedRecording> LoadRecording(const QString& vlmPath, TFrame& codec, QString* reason,
                                             SeriesSink* sink) {
    auto config = LoadRecordingConfig(vlmPath, reason);
    if (!config)
        return std::nullopt;
    QFile file(vlmPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("Cannot read %1: %2").arg(vlmPath, file.errorString());
        return std::nullopt;
    }
    LoadedRecording out;
    out.config = *config;
    if (file.size() == 0) {
        out.data = ReadRecording({}, out.config, codec, sink);
        return out;
    }
    // Mapped rather than copied: the pages are read once, straight from the file.
    if (uchar* mapped = file.map(0, file.size())) {
        out.data =
            ReadRecording({mapped, static_cast<std::size_t>(file.size())}, out.config, codec, sink);
        file.unmap(mapped);
        return out;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = QStringLiteral("Cannot read %1: %2").arg(vlmPath, file.errorString());
        return std::nullopt;
    }
    out.data = ReadRecording(Bytes(bytes), out.config, codec, sink);
    return out;
}
