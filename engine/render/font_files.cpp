#include <cstdio>
#include <string>

#include "engine/render/renderer.h"

#ifndef __EMSCRIPTEN__
#include <fontconfig/fontconfig.h>
#endif

namespace engine::render {
namespace {

bool FileExists(const char* path) {
    if (std::FILE* f = std::fopen(path, "rb")) {
        std::fclose(f);
        return true;
    }
    return false;
}

}  // namespace

std::string FindFontFile(bool bold) {
#ifdef __EMSCRIPTEN__
    const char* path = bold ? "/assets/DejaVuSans-Bold.ttf" : "/assets/DejaVuSans.ttf";
    return FileExists(path) ? std::string(path) : std::string();
#else
    std::string found;
    // A configuration of our own, destroyed after the lookup: the library-wide one that
    // FcInit makes is never freed and shows up as a leak in every sanitizer run.
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        const auto* query =
            reinterpret_cast<const FcChar8*>(bold ? "DejaVu Sans:bold" : "DejaVu Sans:regular");
        if (FcPattern* pattern = FcNameParse(query)) {
            FcConfigSubstitute(config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
                FcChar8* file = nullptr;
                // Only scalable outline fonts can be rasterised at any atlas size.
                FcBool scalable = FcFalse;
                FcPatternGetBool(match, FC_SCALABLE, 0, &scalable);
                if (scalable && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
                    file) {
                    found = reinterpret_cast<const char*>(file);
                }
                FcPatternDestroy(match);
            }
            FcPatternDestroy(pattern);
        }
        FcConfigDestroy(config);
    }
    if (!found.empty() && FileExists(found.c_str())) return found;
    // fontconfig may be unconfigured in a bare container although the package is installed.
    const char* fallback = bold ? "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
                                : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    return FileExists(fallback) ? std::string(fallback) : std::string();
#endif
}

}  // namespace engine::render
