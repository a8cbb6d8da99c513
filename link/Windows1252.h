#pragma once

// The scanner's 8-bit texts are Windows-1252.

#include <QChar>
#include <QString>
#include <cstdint>
#include <span>

QChar Windows1252Char(std::uint8_t b);
QString DecodeWindows1252(std::span<const std::uint8_t> bytes);
