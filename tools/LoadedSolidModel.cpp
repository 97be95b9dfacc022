#include "tools/SolidModel.h"

#include "tools/SolidModuleMissing.h"

#include "writers/WorkerBudget.h"

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

namespace {

// The address space the module takes when it is loaded, beside what pmo-render holds: its
// libraries (OpenVDB, TBB, Boost, log4cplus and theirs) and what they set up while they are
// loaded: 59 MB measured, with a little room to spare; what is spared beyond it for the solid
// (kSolidStartBytes) keeps the threads started while loading from failing in any case.
constexpr std::uint64_t kModuleBytes = std::uint64_t { 64 } << 20;
// log4cplus, which OpenVDB brings, starts a pool of this many threads while it is loaded, each
// with a stack of the default size; a thread that cannot start there ends the process.
constexpr std::uint64_t kLoaderThreads = 4;

// What a thread of the default size takes of the address space: its stack and guard.
std::uint64_t defaultThreadBytes()
{
    constexpr std::uint64_t kFallback = std::uint64_t { 8 } << 20;
    pthread_attr_t attributes;
    if (pthread_getattr_default_np(&attributes) != 0) {
        return kFallback;
    }
    std::size_t stack = 0;
    std::size_t guard = 0;
    const bool known = pthread_attr_getstacksize(&attributes, &stack) == 0
        && pthread_attr_getguardsize(&attributes, &guard) == 0;
    pthread_attr_destroy(&attributes);
    return known ? std::uint64_t { stack } + guard : kFallback;
}

// The folder of the running program itself, as the kernel knows it; never the current folder
// or anything the environment says.
std::string programFolder()
{
    const std::unique_ptr<char, decltype(&std::free)> program(realpath("/proc/self/exe", nullptr),
                                                              &std::free);
    if (!program) {
        return {};
    }
    const std::string path(program.get());
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

const SolidModel* loadModule()
{
    // Loading what does not fit would end the process in log4cplus's threads; a solid that does
    // not fit would be refused at once anyway.
    requireAddressSpace(kModuleBytes + kLoaderThreads * defaultThreadBytes() + kSolidStartBytes);
    const std::string folder = programFolder();
    if (folder.empty()) {
        return nullptr;
    }
    // Beside the program in the build tree, in the package's own library folder once installed.
    std::string looked;
    bool found = false;
    for (const std::string& place : { folder, folder + "/" ZOZ_SOLID_MODULE_FROM_PROGRAM }) {
        const std::string path = place + "/" ZOZ_SOLID_MODULE_NAME;
        looked += (looked.empty() ? "" : ", ")
            + std::filesystem::path(path).lexically_normal().string();
        if (access(path.c_str(), F_OK) != 0) {
            continue;
        }
        found = true;
        // Kept loaded: the functions are used until the process ends.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            continue;
        }
        const auto entry
            = reinterpret_cast<const SolidModel* (*)()>(dlsym(module, kSolidModelEntry));
        if (entry != nullptr) {
            return entry();
        }
    }
    // A module that is there but cannot be loaded after the room check is most likely short of
    // memory after all; one that is nowhere is a broken installation and says so.
    if (!found) {
        throw SolidModuleMissing(looked);
    }
    return nullptr;
}

} // namespace

const SolidModel& solidModel()
{
    static const SolidModel* loaded = nullptr;
    if (loaded == nullptr) {
        loaded = loadModule();
    }
    if (loaded == nullptr) {
        throw std::bad_alloc();
    }
    return *loaded;
}
