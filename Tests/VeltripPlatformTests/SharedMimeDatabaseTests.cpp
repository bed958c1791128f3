#include "TempHome.h"

#include "VeltripPlatform/SharedMimeDatabase.h"

#include <gtest/gtest.h>

namespace veltrip {
namespace {

using testing::TempHome;

class SharedMimeDatabaseTest : public TempHome {
protected:
    // Two mime folders: the user's, which is asked first, and the system's.
    SharedMimeDatabase database() {
        writeFile(path("user/mime/globs2"), "# generated\n"
                                            "50:image/x-user:*.usr\n");
        writeFile(path("system/mime/globs2"), "# generated\n"
                                              "80:text/x-makefile:makefile\n"
                                              "50:text/x-makefile:Makefile:cs\n"
                                              "60:image/x-heavy:*.both\n"
                                              "50:image/x-light:*.both\n"
                                              "50:application/x-b:*.tie\n"
                                              "50:application/x-a:*.tie\n"
                                              "50:application/x-bzip:*.bz2\n"
                                              "50:application/x-bzip-tar:*.tar.bz2\n"
                                              "50:image/x-exact:*.Raw:cs\n"
                                              "50:text/x-readme:readme*\n"
                                              "50:image/x-complex:photo[0-9].dat\n"
                                              "50:image/png:*.png\n"
                                              "50:image/x-icon:*.ico\n"
                                              "50:application/x-none:__NOGLOBS__\n");
        writeFile(path("system/mime/subclasses"), "image/x-icon image/x-base\n"
                                                  "image/x-base application/x-root\n"
                                                  "text/x-readme text/plain\n");
        return SharedMimeDatabase({path("user/mime"), path("missing/mime"), path("system/mime")});
    }
};

TEST_F(SharedMimeDatabaseTest, NamesFindTheirTypeTheWayToolkitsMatchThem) {
    const auto mime = database();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"photo.png", "image/png"},
        {"PHOTO.PNG", "image/png"},                    // letter case ignored by default
        {"archive.tar.bz2", "application/x-bzip-tar"}, // the longest suffix wins
        {"archive.bz2", "application/x-bzip"},
        {"pair.both", "image/x-heavy"},  // the higher weight wins
        {"pair.tie", "application/x-a"}, // equal weights: the first name in byte order
        {"scan.Raw", "image/x-exact"},   // a case-sensitive suffix only where the case fits
        {"scan.raw", "application/octet-stream"},
        {"scan.RAW", "application/octet-stream"},
        {"Makefile", "text/x-makefile"}, // literal names before suffixes
        {"README.md", "text/x-readme"},  // other patterns when nothing else matched
        {"photo7.dat", "image/x-complex"},
        {"photo77.dat", "application/octet-stream"},
        {"file.usr", "image/x-user"},         // the user's folder counts too
        {".png", "application/octet-stream"}, // the "*" stands for at least one character
        {"noextension", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(mime.typeForFileName(name), type) << name;
}

TEST_F(SharedMimeDatabaseTest, AncestorsFollowTheSubclassChain) {
    const auto mime = database();
    EXPECT_EQ(mime.ancestors("image/x-icon"),
              (std::vector<std::string>{"image/x-base", "application/x-root"}));
    EXPECT_EQ(mime.ancestors("text/x-readme"), std::vector<std::string>{"text/plain"});
    EXPECT_TRUE(mime.ancestors("image/png").empty());
    // "image/x-base" is a line's parent, never read as the start of a longer type's line.
    EXPECT_TRUE(mime.ancestors("x-base").empty());
}

// A package that defines common types under their older names: its patterns name aliases, and two
// definitions may each call the other's name the alias. The answer is the aliases file's name for
// what the globs pick, one step, as toolkits give it; the earlier folder's aliases win.
TEST_F(SharedMimeDatabaseTest, APatternNamingAnAliasGivesTheCanonicalType) {
    writeFile(path("user/mime/globs2"), "50:image/x-user:*.usr\n");
    writeFile(path("user/mime/aliases"), "image/x-user image/x-mine\n");
    writeFile(path("system/mime/globs2"), "75:application/x-pkcs12:*.p12\n"
                                          "55:application/pkix-cert:*.crt\n"
                                          "55:application/x-pkcs12:*.pfx\n"
                                          "50:application/pkcs12:*.pfx\n"
                                          "50:application/pkcs12:*.p12\n"
                                          "50:application/x-x509-ca-cert:*.crt\n"
                                          "50:application/x-x509-ca-cert:*.der\n"
                                          "50:image/x-user:*.sys\n");
    writeFile(path("system/mime/aliases"), "application/pkcs12 application/x-pkcs12\n"
                                           "application/x-pkcs12 application/pkcs12\n"
                                           "application/x-x509-ca-cert application/pkix-cert\n"
                                           "image/x-user image/x-theirs\n");
    const SharedMimeDatabase mime({path("user/mime"), path("system/mime")});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cert.der", "application/pkix-cert"}, {"CERT.DER", "application/pkix-cert"},
        {"cert.crt", "application/pkix-cert"}, // the canonical name's own pattern weighs more
        {"keys.p12", "application/pkcs12"},    // the heavier duplicate, then its alias
        {"KEYS.PFX", "application/pkcs12"},    {"file.usr", "image/x-mine"},
        {"file.sys", "image/x-mine"},
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(mime.typeForFileName(name), type) << name;
}

TEST_F(SharedMimeDatabaseTest, NoDatabaseKnowsNothing) {
    const SharedMimeDatabase mime({path("nowhere/mime")});
    EXPECT_EQ(mime.typeForFileName("photo.png"), SharedMimeDatabase::defaultType);
    EXPECT_TRUE(mime.ancestors("image/png").empty());
}

} // namespace
} // namespace veltrip
