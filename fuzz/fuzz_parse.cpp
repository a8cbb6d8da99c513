// Feeds arbitrary bytes to the frame codec. The first input byte chooses the mode: bit 0 fixes up
// the checksum of each frame so that decoding is reached, bit 1 turns frame validation off. The
// rest is cut into frames by their length byte; each one is parsed from a buffer of exactly its
// received size, so any read past it is caught.

#include "link/TFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void ReadEverything(const TFrame& f) {
    (void)f.FrameToHex();
    for (int i = 0; i < f.PIDResults.Count(); ++i) {
        const int code = f.PIDResults.PIDS[static_cast<std::size_t>(i)].codigo;
        (void)f.PIDResults.AsDouble(code);
        (void)f.PIDResults.AsInteger(code);
        (void)f.PIDResults.AsString(code);
    }
    for (int i = 0; i < f.Falhas.Count(); ++i) {
        (void)f.Falhas.Tipo(i);
        (void)f.Falhas.codigo(i);
        (void)f.Falhas.Estado(i);
        (void)f.Falhas.PCBU(i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool fixChecksum = (data[0] & 1) != 0;
    TFrame f;
    f.SetValidaFrame((data[0] & 2) == 0);
    std::size_t pos = 1;
    while (pos < size) {
        const std::size_t left = size - pos;
        const std::size_t want = std::size_t{data[pos]} + 3;
        const std::size_t take = want < left ? want : left;
        std::vector<std::uint8_t> buf(data + pos, data + pos + take);
        if (fixChecksum && take == want) {
            unsigned sum = 0;
            for (std::size_t k = 0; k + 2 < take; ++k)
                sum += buf[k];
            const unsigned cks = (0x10000u - (sum & 0xFFFFu)) & 0xFFFFu;
            buf[take - 2] = static_cast<std::uint8_t>(cks >> 8);
            buf[take - 1] = static_cast<std::uint8_t>(cks & 0xFF);
        }
        f.Parse(buf.data(), static_cast<int>(buf.size()));
        ReadEverything(f);
        pos += take;
    }
    f.StringToFrame(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    (void)f.FrameToHex();
    (void)f.Parse();
    return 0;
}
