// Feeds arbitrary bytes to what the program reads from the update and notice servers: the
// update information file (version and file lines) and the notice answer with its sanitiser.
// Sanitised text may hold no tag but <b>, </b>, <br>, <a href="http..."> and </a>.

#include "net/ControlFile.h"
#include "net/NoticeText.h"
#include "net/ServerAddresses.h"
#include "net/UpdateCheck.h"
#include "net/VersionNumber.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void CheckSanitised(const QString& text) {
    static const QRegularExpression allowed(
        QStringLiteral("<b>|</b>|<br>|<a href=\"https?://[^\"<>]*\">|</a>"),
        QRegularExpression::CaseInsensitiveOption);
    QString rest = SanitizedNotice(text);
    rest.remove(allowed);
    if (rest.contains(QLatin1Char('<')) || rest.contains(QLatin1Char('>')))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QUrl control(QStringLiteral("https://u.test/atualizacao/Motrix3/vlm.inf"));
    if (const auto file = ParseControlFile(bytes, control)) {
        for (const ControlEntry& entry : file->entries) {
            if (entry.size < 1 || !SameOrigin(entry.source, control) ||
                entry.name.contains(QLatin1Char('/')) || entry.sha256.size() != 64)
                std::abort();
        }
    }
    (void)OfferedVersion(bytes, 3000000, 0);
    (void)VersionNumber(QString::fromUtf8(bytes));
    if (const auto text = NoticeReplyText(bytes))
        CheckSanitised(*text);
    CheckSanitised(QString::fromUtf8(bytes));
    (void)NoticeLinkTarget(QString::fromUtf8(bytes), 1234);
    return 0;
}
