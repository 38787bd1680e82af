/*
 * Keeps the installed family function in one atomic pointer, so that setting it and asking for the
 * name may happen on different threads.
 */
#include "engine/display/hindi_font_family.h"

#include <atomic>

namespace {

std::atomic<HindiFontFamilyProvider> g_hindi_font_family_provider{nullptr};

} // namespace

void set_hindi_font_family_provider(HindiFontFamilyProvider provider)
{
    g_hindi_font_family_provider.store(provider);
}

QString hindi_font_family_name()
{
    // Loaded once, so the null test and the call use the same pointer even if it is replaced in
    // between.
    const HindiFontFamilyProvider provider = g_hindi_font_family_provider.load();
    if (provider == nullptr)
        return QString::fromLatin1(kHindiFallbackFontFamily);
    return provider();
}
