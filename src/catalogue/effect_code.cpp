/*
 * Turns an effect code into its suffix through an array that must keep the enum's order.
 */
#include "catalogue/effect_code.h"

namespace catalogue {

QString effectCodeSuffix(EffectCode code)
{
    static const std::array<const char*, kEffectCodeCount> suffixes = {
        "EP", "TG", "HL", "BA", "RA", "ST", "SC", "DR", "ETC", "SKILL"};
    return QString::fromLatin1(suffixes[index(code)]);
}

} // namespace catalogue
