#include "TinyFileSystem.h"

#include <sys/mount.h>

TTinyFileSystem::TTinyFileSystem(const std::filesystem::path& where) : where_(where) {
    std::filesystem::create_directories(where);
    mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=8k,mode=0700") == 0;
}

TTinyFileSystem::~TTinyFileSystem() {
    if (mounted_)
        ::umount(where_.c_str());
}
