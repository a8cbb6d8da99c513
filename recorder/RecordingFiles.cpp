/*
 * Finds a recording's configuration file beside its .vlm file, loads it, and passes the
 * recording's bytes to ReadRecording. LoadRecording first settles the configuration as read,
 * missing or unusable, and falls back to ConfigFromFrames when none can be used. It then reads the
 * data from a memory map of the file, or from a full copy when mapping fails. An empty file is
 * read as an empty stream.
 */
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
    // Upper case is tried first, so when both files exist the .CFG one is returned.
    for (const char* ext : {".CFG", ".cfg"}) {
        const QString candidate = base + QLatin1String(ext);
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

QString ConfigPathFor(const QString& vlmPath) {
    static const QString kExtension = QStringLiteral(".vlm");
    if (!vlmPath.endsWith(kExtension, Qt::CaseInsensitive))
        return vlmPath + QStringLiteral(".CFG");
    const QString base = vlmPath.left(vlmPath.size() - kExtension.size());
    // The new extension's case follows the old one: data.vlm gives data.cfg, while data.VLM or
    // data.Vlm give data.CFG.
    return base + (vlmPath.endsWith(kExtension) ? QStringLiteral(".cfg") : QStringLiteral(".CFG"));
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
    // Only the first kSize bytes are read, so a longer file is accepted and its extra bytes are
    // ignored.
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
    QFile file(vlmPath);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("Cannot read %1: %2").arg(vlmPath, file.errorString());
        return std::nullopt;
    }
    LoadedRecording out;
    out.configPath = FindConfigBeside(vlmPath);
    QString configReason;
    const auto config = LoadRecordingConfig(vlmPath, &configReason);
    if (config) {
        out.config = *config;
    } else if (out.configPath.isEmpty()) {
        out.configFile = LoadedRecording::ConfigFile::Missing;
        out.configPath = ConfigPathFor(vlmPath);
    } else {
        out.configFile = LoadedRecording::ConfigFile::Unusable;
    }

    // Without a usable configuration, the slot codes come from the stream itself, so they are
    // built before the read that depends on them.
    const auto read = [&](std::span<const std::uint8_t> vlm) {
        if (!config)
            out.config = ConfigFromFrames(vlm, codec);
        out.data = ReadRecording(vlm, out.config, codec, sink);
    };
    if (file.size() == 0) {
        read({});
        return out;
    }
    // Mapped rather than copied: the pages are read once, straight from the file.
    if (uchar* mapped = file.map(0, file.size())) {
        read({mapped, static_cast<std::size_t>(file.size())});
        // RecordingData holds no pointer into the stream, so the mapping can be released once read
        // returns.
        file.unmap(mapped);
        return out;
    }
    // Used when mapping fails: the whole file is copied into memory, and a read error discards the
    // result.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *reason = QStringLiteral("Cannot read %1: %2").arg(vlmPath, file.errorString());
        return std::nullopt;
    }
    read(Bytes(bytes));
    return out;
}
