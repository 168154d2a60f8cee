/*
 * Implements content hashing. Four hasher classes wrap XXH32, XXH64, MurmurHash3 and OpenSSL MD5
 * behind IContentHasher, and CreateContentHasher picks one by method number. HashFileContent opens
 * the file through TReadOnlyFile and streams it through the hasher in chunks of at most 1 MiB.
 * Every hasher throws std::runtime_error when its library calls fail.
 */
#include "FileHash.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>
#include <xxhash.h>

#include <QFile>

#include "LongPaths.h"
#include "MurmurHash3.h"

namespace {

constexpr qint64 ReadChunkSize = 1024 * 1024;

// For example, 0xABC with 8 digits gives "00000ABC".
QString HexWord(quint64 value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

class TXxh32Hasher : public IContentHasher {
public:
    // Throws instead of leaving an object with no usable state, so Update and Final never see a
    // null state.
    TXxh32Hasher() : FState(XXH32_createState()) {
        if (!FState || XXH32_reset(FState, 0) != XXH_OK)
            throw std::runtime_error("XXH32 state cannot be set up");
    }
    ~TXxh32Hasher() override { XXH32_freeState(FState); }
    void Update(const char* Data, qsizetype Size) override { XXH32_update(FState, Data, size_t(Size)); }
    QString Final() override { return HexWord(XXH32_digest(FState), 8); }

private:
    XXH32_state_t* FState;
};

class TXxh64Hasher : public IContentHasher {
public:
    TXxh64Hasher() : FState(XXH64_createState()) {
        if (!FState || XXH64_reset(FState, 0) != XXH_OK)
            throw std::runtime_error("XXH64 state cannot be set up");
    }
    ~TXxh64Hasher() override { XXH64_freeState(FState); }
    void Update(const char* Data, qsizetype Size) override { XXH64_update(FState, Data, size_t(Size)); }
    QString Final() override { return HexWord(XXH64_digest(FState), 16); }

private:
    XXH64_state_t* FState;
};

class TMurmurHasher : public IContentHasher {
public:
    void Update(const char* Data, qsizetype Size) override { FHash.Update(Data, size_t(Size)); }
    // Joins the words of the 128-bit result in the order FHash.Final yields them: 4 words of 8
    // digits give 32 digits.
    QString Final() override {
        QString text;
        for (const std::uint32_t word : FHash.Final())
            text += HexWord(word, 8);
        return text;
    }

private:
    TMurmurHash3x86_128 FHash;
};

class TMd5Hasher : public IContentHasher {
public:
    TMd5Hasher() : FContext(EVP_MD_CTX_new()) {
        if (!FContext || EVP_DigestInit_ex(FContext, EVP_md5(), nullptr) != 1) {
            // Frees the context on either failure; OpenSSL ignores a null context here.
            EVP_MD_CTX_free(FContext);
            throw std::runtime_error("MD5 is not available");
        }
    }
    ~TMd5Hasher() override { EVP_MD_CTX_free(FContext); }
    void Update(const char* Data, qsizetype Size) override {
        if (EVP_DigestUpdate(FContext, Data, size_t(Size)) != 1)
            throw std::runtime_error("MD5 update failed");
    }
    QString Final() override {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_DigestFinal_ex(FContext, digest, &length) != 1)
            throw std::runtime_error("MD5 final failed");
        // toHex writes two digits per byte, so MD5's 16 bytes give 32 digits.
        return QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(digest), int(length)).toHex().toUpper());
    }

private:
    EVP_MD_CTX* FContext;
};

// Closes the descriptor on every path out of HashFileContent.
class TReadOnlyFile {
public:
    explicit TReadOnlyFile(const QString& FileName) : FHandle(OpenHostPath(FileName, O_RDONLY)) {
        if (FHandle < 0)
            throw std::system_error(errno, std::generic_category(), "Cannot open " + FileName.toStdString());
    }
    ~TReadOnlyFile() { ::close(FHandle); }
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    int Handle() const { return FHandle; }

private:
    int FHandle;
};

} // namespace

std::unique_ptr<IContentHasher> CreateContentHasher(int HashMethod) {
    switch (HashMethod) {
    case 0:
        return std::make_unique<TXxh32Hasher>();
    case 1:
        return std::make_unique<TXxh64Hasher>();
    case 2:
        return std::make_unique<TMurmurHasher>();
    default:
        return std::make_unique<TMd5Hasher>();
    }
}

QString HashFileContent(const QString& FileName, qint64 Count, int HashMethod) {
    const TReadOnlyFile file(FileName);
    const auto hasher = CreateContentHasher(HashMethod);
    // A negative Count reads until the end of the file.
    qint64 remaining = Count < 0 ? std::numeric_limits<qint64>::max() : Count;
    // Not zeroed: hashing reads only what a read filled.
    const qint64 bufferSize = std::min(remaining, ReadChunkSize);
    const std::unique_ptr<char[]> buffer = std::make_unique_for_overwrite<char[]>(size_t(bufferSize));
    // An EINTR read is retried. A short read only lowers remaining, and a read of 0 means end of
    // file, so a Count past the end hashes what is there. A Count of 0 skips the loop and gives
    // the hash of no input.
    while (remaining > 0) {
        const ssize_t got = ::read(file.Handle(), buffer.get(), size_t(std::min(remaining, bufferSize)));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "Cannot read " + FileName.toStdString());
        }
        if (got == 0)
            break;
        hasher->Update(buffer.get(), got);
        remaining -= got;
    }
    return hasher->Final();
}
