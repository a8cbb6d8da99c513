#pragma once

#include <cstddef>
#include <cstdint>

// The settings record as stored (enciphered) in "Motrix3.dat": 320 bytes, packed,
// little-endian 32-bit integers.
#pragma pack(push, 1)
struct TDiagRec {
    std::int32_t nrSerie;
    std::int32_t Idioma;
    std::int32_t Empresa;
    std::int32_t TipoEquipamento;
    std::int32_t Reservado1;
    std::int32_t UltimoSistema;
    char16_t BTCommPort[20]; // zero-terminated UTF-16, at most 19 characters
    std::uint8_t Reservado2[256];
};
#pragma pack(pop)

static_assert(sizeof(TDiagRec) == 320);
static_assert(offsetof(TDiagRec, UltimoSistema) == 20);
static_assert(offsetof(TDiagRec, BTCommPort) == 24);
static_assert(offsetof(TDiagRec, Reservado2) == 64);
