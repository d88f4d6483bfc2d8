/*
 * Mounts an 8 KiB tmpfs over a folder and unmounts it on destruction if the mount succeeded. A
 * failed mount does not throw, so callers check Mounted() before relying on the size limit.
 */
#include "TinyFileSystem.h"

#include <cerrno>
#include <system_error>

#include <sys/mount.h>

TTinyFileSystem::TTinyFileSystem(const std::filesystem::path& where) : where_(where) {
    std::filesystem::create_directories(where);
    mounted_ = ::mount("tmpfs", where.c_str(), "tmpfs", 0, "size=8k,mode=0700") == 0;
}

void TTinyFileSystem::MakeReadOnly() const {
    if (::mount("tmpfs", where_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        throw std::system_error(errno, std::generic_category(), "remount " + where_.string());
}

TTinyFileSystem::~TTinyFileSystem() {
    if (mounted_)
        ::umount(where_.c_str());
}
