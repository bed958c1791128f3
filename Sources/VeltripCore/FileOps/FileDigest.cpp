/*
 * Streams a file through OpenSSL's SHA-256 in fixed blocks, so memory use does not grow with the
 * file. The path version just opens and closes around the descriptor version, which does the
 * reading and leaves closing to its caller. Any failure along the way gives no digest, never one
 * of partial content.
 */
#include "VeltripCore/FileOps/FileDigest.h"

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace veltrip::FileDigest {

namespace {

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Closing errors are of no interest once the content has been read.
struct OpenFile {
    int fd;
    ~OpenFile() { ::close(fd); }
};

} // namespace

std::optional<std::string> sha256Hex(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // Takes over the descriptor before hashing starts, so it is closed on success and failure
    // alike.
    const OpenFile file{fd};
    return sha256HexOfOpenFile(fd);
}

std::optional<std::string> sha256HexOfOpenFile(int fd) {
    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context(EVP_MD_CTX_new());
    // OpenSSL reports success as 1, so anything else counts as failure; the smart pointer frees
    // the context on every return.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;

    // Kept per thread: a fresh block for every file would cost more than reading a small file.
    thread_local const std::unique_ptr<unsigned char[]> block(new unsigned char[readBlockSize]);
    for (;;) {
        // Overwrites the thread's block from its start; only the first count bytes are fresh, and
        // only those are digested.
        const ssize_t count = ::read(fd, block.get(), readBlockSize);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (count == 0)
            break;
        if (EVP_DigestUpdate(context.get(), block.get(), std::size_t(count)) != 1)
            return std::nullopt;
    }

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return std::nullopt;
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(std::size_t(length) * 2);
    // High half first, so the byte 0xa3 becomes "a3" and 0x07 keeps its leading zero as "07".
    for (unsigned int i = 0; i < length; ++i) {
        hex += hexDigits[digest[i] >> 4];
        hex += hexDigits[digest[i] & 0x0f];
    }
    return hex;
}

} // namespace veltrip::FileDigest
