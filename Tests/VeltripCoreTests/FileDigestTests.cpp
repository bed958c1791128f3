/*
 * Compares the file digest, which reads in blocks, with published SHA-256 values and with
 * OpenSSL's digest of the same bytes held in memory. A path that cannot be read as a file must
 * give no digest.
 */
#include "VeltripCore/FileOps/FileDigest.h"

#include "TempHome.h"

#include <openssl/sha.h>

#include <fmt/format.h>

namespace veltrip {
namespace {

class FileDigestTest : public testing::TempHome {};

// Serves as the reference: it hashes the content in one call, so block boundaries cannot affect
// it.
std::string oneShotSha256Hex(const std::string& content) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(content.data()), content.size(), digest);
    std::string hex;
    for (unsigned char byte : digest)
        hex += fmt::format("{:02x}", byte);
    return hex;
}

TEST_F(FileDigestTest, KnownDigests) {
    writeFile(path("empty"), "");
    writeFile(path("abc"), "abc");
    EXPECT_EQ(FileDigest::sha256Hex(path("empty")),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(FileDigest::sha256Hex(path("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST_F(FileDigestTest, FilesLongerThanOneBlockAreDigestedWhole) {
    // Covers a file that ends exactly on a block, one with a single byte beyond it, and one with a
    // partial third block.
    for (std::size_t size :
         {FileDigest::readBlockSize, FileDigest::readBlockSize + 1, FileDigest::readBlockSize * 2 + 12'345}) {
        std::string content(size, '\0');
        // Without the i / 7 term the bytes would repeat every 256, and a block read twice could go
        // unnoticed.
        for (std::size_t i = 0; i < size; ++i)
            content[i] = char((i * 131 + i / 7) & 0xff);
        writeFile(path("big"), content);
        EXPECT_EQ(FileDigest::sha256Hex(path("big")), oneShotSha256Hex(content)) << size;
    }
}

// A folder can be opened on some systems but not read, so it is checked apart from a missing path.
TEST_F(FileDigestTest, UnreadablePathsHaveNoDigest) {
    writeFile(path("folder/inside"), "x");
    EXPECT_EQ(FileDigest::sha256Hex(path("missing")), std::nullopt);
    EXPECT_EQ(FileDigest::sha256Hex(path("folder")), std::nullopt);
}

} // namespace
} // namespace veltrip
