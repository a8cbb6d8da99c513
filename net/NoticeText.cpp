/*
 * Extracts a notice's text from the server's JSON and turns server text into restricted rich text.
 * NoticeReplyText accepts only an object whose "result" array starts with a string.
 * SanitizedNotice walks the tag-like matches, escaping all text between them and re-emitting only
 * the allowed tags. Counters track open bold tags and whether a link is open, so closing tags are
 * kept only when they match. Link addresses are checked through NoticeLinkTarget.
 */
#include "net/NoticeText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

bool IsWebAddress(const QUrl& url) {
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

} // namespace

std::optional<QString> NoticeReplyText(const QByteArray& reply) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue result = document.object().value(QStringLiteral("result"));
    // {"result":["Hi",3]} gives "Hi"; {"result":[]} or {"result":[3]} gives nothing.
    if (!result.isArray() || result.toArray().isEmpty() || !result.toArray().first().isString())
        return std::nullopt;
    return result.toArray().first().toString();
}

QString SanitizedNotice(const QString& text) {
    // Captures: 1 the closing slash, 2 the tag name, 3 a self-closing slash, 4 a quoted href.
    static const QRegularExpression tag(
        QStringLiteral("<(/?)(b|br|a)(?:\\s*(/)|\\s+href\\s*=\\s*(\"[^\"<>]*\"|'[^'<>]*'))?\\s*>"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    int openBold = 0;
    bool inLink = false;
    qsizetype done = 0;
    auto matches = tag.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch m = matches.next();
        const bool closing = !m.captured(1).isEmpty();
        const QString name = m.captured(2).toLower();
        const bool selfClosing = !m.captured(3).isEmpty();
        const QString href = m.captured(4);
        QString kept;
        if (name == QLatin1String("br")) {
            // "<br>" and "<br/>" both come out as "<br>"; "</br>" is dropped.
            if (!closing && href.isEmpty())
                kept = QStringLiteral("<br>");
        } else if (name == QLatin1String("b")) {
            if (href.isEmpty() && !selfClosing && !closing) {
                ++openBold;
                kept = QStringLiteral("<b>");
            } else if (href.isEmpty() && !selfClosing && openBold > 0) {
                --openBold;
                kept = QStringLiteral("</b>");
            }
        } else if (closing) {
            if (href.isEmpty() && !selfClosing && inLink) {
                inLink = false;
                kept = QStringLiteral("</a>");
            }
        } else if (!href.isEmpty() && !inLink) {
            const QString address = href.mid(1, href.size() - 2).trimmed();
            // The serial is 0 here only for the check; the address is kept as written, "ns=%s"
            // included, so the real serial can be put in when the link is opened.
            if (NoticeLinkTarget(address, 0)) {
                inLink = true;
                kept =
                    QStringLiteral("<a href=\"") + address.toHtmlEscaped() + QStringLiteral("\">");
            }
        }
        if (kept.isEmpty())
            continue; // shown as text with what follows
        out += text.mid(done, m.capturedStart() - done).toHtmlEscaped() + kept;
        done = m.capturedEnd();
    }
    out += text.mid(done).toHtmlEscaped();
    // Closes whatever is still open so the result is balanced.
    if (inLink)
        out += QStringLiteral("</a>");
    for (; openBold > 0; --openBold)
        out += QStringLiteral("</b>");
    return out;
}

std::optional<QUrl> NoticeLinkTarget(const QString& href, qint64 serial) {
    QString address = href;
    address.replace(QStringLiteral("ns=%s"), QStringLiteral("ns=") + QString::number(serial));
    const QUrl url(address, QUrl::StrictMode);
    if (!IsWebAddress(url))
        return std::nullopt;
    return url;
}
