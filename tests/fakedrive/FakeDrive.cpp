// A counterfeit drive for tests: one file, "drive.img", that claims --claimed bytes but stores
// only --stored, every offset wrapping modulo that size, as cheap sticks with a doctored
// controller do. Attached as a loop device it stands for such a stick.
//
//   dnx-fakedrive --claimed=BYTES --stored=BYTES MOUNTPOINT [FUSE options]

#define FUSE_USE_VERSION 35

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fuse.h>
#include <sys/stat.h>

namespace {

const char* const FileName = "drive.img";
const char* const FilePath = "/drive.img";

struct TOptions {
    unsigned long long Claimed = 0;
    unsigned long long Stored = 0;
};

const fuse_opt Options[] = {{"--claimed=%llu", offsetof(TOptions, Claimed), 0},
                            {"--stored=%llu", offsetof(TOptions, Stored), 0},
                            FUSE_OPT_END};

TOptions Sizes;
std::vector<char> Storage;

int GetAttr(const char* path, struct stat* info, fuse_file_info*) {
    std::memset(info, 0, sizeof *info);
    if (std::strcmp(path, "/") == 0) {
        info->st_mode = S_IFDIR | 0755;
        info->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, FilePath) != 0)
        return -ENOENT;
    info->st_mode = S_IFREG | 0600;
    info->st_nlink = 1;
    info->st_size = off_t(Sizes.Claimed);
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0)
        return -ENOENT;
    fill(buffer, ".", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, "..", nullptr, 0, fuse_fill_dir_flags(0));
    fill(buffer, FileName, nullptr, 0, fuse_fill_dir_flags(0));
    return 0;
}

int Open(const char* path, fuse_file_info* file) {
    if (std::strcmp(path, FilePath) != 0)
        return -ENOENT;
    // No page cache above the fake: every read must reach the wrapped storage.
    file->direct_io = 1;
    return 0;
}

// Copies between the caller's buffer and the storage, offset by offset modulo its size.
template <typename TCopy> int Transfer(size_t size, off_t offset, TCopy copy) {
    if (offset < 0 || static_cast<unsigned long long>(offset) >= Sizes.Claimed)
        return 0;
    size = std::min<size_t>(size, size_t(Sizes.Claimed - offset));
    for (size_t done = 0; done < size;) {
        const size_t at = (offset + done) % Sizes.Stored;
        const size_t part = std::min<size_t>(size - done, size_t(Sizes.Stored - at));
        copy(done, at, part);
        done += part;
    }
    return int(size);
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info*) {
    return Transfer(size, offset, [buffer](size_t done, size_t at, size_t part) {
        std::memcpy(buffer + done, Storage.data() + at, part);
    });
}

int Write(const char*, const char* buffer, size_t size, off_t offset, fuse_file_info*) {
    return Transfer(size, offset, [buffer](size_t done, size_t at, size_t part) {
        std::memcpy(Storage.data() + at, buffer + done, part);
    });
}

int Truncate(const char*, off_t, fuse_file_info*) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    fuse_args args = FUSE_ARGS_INIT(argc, argv);
    if (fuse_opt_parse(&args, &Sizes, Options, nullptr) != 0 || Sizes.Stored == 0 ||
        Sizes.Stored > Sizes.Claimed) {
        std::fprintf(stderr, "usage: dnx-fakedrive --claimed=BYTES --stored=BYTES MOUNTPOINT\n");
        return 2;
    }
    Storage.assign(Sizes.Stored, 0);
    fuse_operations operations{};
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.read = Read;
    operations.write = Write;
    operations.truncate = Truncate;
    const int result = fuse_main(args.argc, args.argv, &operations, nullptr);
    fuse_opt_free_args(&args);
    return result;
}
