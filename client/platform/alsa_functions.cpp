// Looking up libasound's playback calls with dlopen and dlsym.
#include "client/platform/alsa_functions.h"

#include "client/core/log.h"

#include <string>
#include <dlfcn.h>

namespace morva {
namespace {

// Casts what dlsym finds for `name` into the function pointer `slot`. When the symbol is absent,
// the name is logged, `slot` keeps its old value and the result is false.
template <class Function>
bool look_up(void* library, const char* name, Function& slot)
{
    void* symbol = ::dlsym(library, name);
    if (!symbol) {
        log_line(std::string("[audio] libasound has no ") + name);
        return false;
    }
    slot = reinterpret_cast<Function>(symbol);
    return true;
}

} // namespace

std::optional<AlsaFunctions> load_alsa_functions_from(std::span<const char* const> paths)
{
    void* library = nullptr;
    // Paths are tried in the order given, and the first one dlopen accepts ends the search, so
    // earlier entries win over later ones.
    for (const char* path : paths) {
        // Lazy binding: only the five calls below are ever resolved.
        library = ::dlopen(path, RTLD_LAZY);
        if (library)
            break;
    }
    if (!library) {
        log_line("[audio] libasound not found");
        return std::nullopt;
    }
    AlsaFunctions functions;
    // The chain stops at the first call libasound lacks, and any missing call gives none, so a
    // caller only ever gets a table with all five pointers set.
    if (!look_up(library, "snd_pcm_open", functions.pcm_open)
        || !look_up(library, "snd_pcm_set_params", functions.pcm_set_params)
        || !look_up(library, "snd_pcm_writei", functions.pcm_writei)
        || !look_up(library, "snd_pcm_close", functions.pcm_close)
        || !look_up(library, "snd_pcm_recover", functions.pcm_recover))
        return std::nullopt;
    return functions;
}

std::optional<AlsaFunctions> load_alsa_functions()
{
    return load_alsa_functions_from(LIBASOUND_PATHS);
}

} // namespace morva
