#pragma once

#include <QString>
#include <array>

namespace catalogue {

// The ten effect codes, in the order the hidden keyword lists stand in Frame2 and in which a
// set's effect keywords are joined. The value is the index of the code's picker in a set.
enum class EffectCode { EP, TG, HL, BA, RA, ST, SC, DR, ETC, SKILL };

inline constexpr int kEffectCodeCount = 10;

inline constexpr std::array<EffectCode, kEffectCodeCount> kEffectCodes = {
    EffectCode::EP, EffectCode::TG, EffectCode::HL, EffectCode::BA,  EffectCode::RA,
    EffectCode::ST, EffectCode::SC, EffectCode::DR, EffectCode::ETC, EffectCode::SKILL,
};

// The suffix of the code's pickers and keyword lists: "EP" for Combo2A_EP / List2A_EP.
QString effectCodeSuffix(EffectCode code);

constexpr int index(EffectCode code)
{
    return static_cast<int>(code);
}

} // namespace catalogue
