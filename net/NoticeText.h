#pragma once

// The notice server's answer and what of it may be shown.

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

// The text of a notice answer {"result":["text"]}; nothing for any other answer.
std::optional<QString> NoticeReplyText(const QByteArray& reply);

// The answer that means "no notice".
inline constexpr const char* kNoMessage = "NOMESSAGE";

// Server text as rich text: everything escaped, then <b>, </b>, <br> and <a href="..."> with
// an http or https address given back; tags left open are closed.
QString SanitizedNotice(const QString& text);

// The address a notice link opens: "ns=%s" becomes "ns=" and the serial number; nothing unless
// the result is a valid http or https address with a host.
std::optional<QUrl> NoticeLinkTarget(const QString& href, qint64 serial);
