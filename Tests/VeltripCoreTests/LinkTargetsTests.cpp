// Moved symbolic links keep leading to the items they led to.
#include "VeltripCore/FileOps/LinkTargets.h"

#include "VeltripCore/Channel/VTLog.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {
namespace {

using LinkTargets::Move;

TEST(LinkTargets, ARelativeTargetIsWrittenForTheLinksNewFolder) {
    struct Case {
        std::string text;
        Move link;
        std::vector<Move> others;
        std::optional<std::string> after;
    };
    const std::vector<Case> cases = {
        // The target stayed: the link reaches back to it.
        {"photo.jpg", {"/t/link.jpg", "/t/Images/link.jpg"}, {}, "../photo.jpg"},
        {"../shared/r.pdf", {"/t/a/r.pdf", "/t/a/Documents/r.pdf"}, {}, "../../shared/r.pdf"},
        {"./sub/../x", {"/t/l", "/t/Other/l"}, {}, "../x"},
        // The target moved along into the same folder: the text is right as it is, in any spelling.
        {"photo.jpg",
         {"/t/link.jpg", "/t/Images/link.jpg"},
         {{"/t/photo.jpg", "/t/Images/photo.jpg"}},
         std::nullopt},
        {"./photo.jpg",
         {"/t/link.jpg", "/t/Images/link.jpg"},
         {{"/t/photo.jpg", "/t/Images/photo.jpg"}},
         std::nullopt},
        // ... or kept both under another name.
        {"photo.jpg",
         {"/t/link.jpg", "/t/Images/link.jpg"},
         {{"/t/photo.jpg", "/t/Images/photo 2.jpg"}},
         "photo 2.jpg"},
        // ... or went elsewhere in the same job.
        {"a.txt", {"/t/l.txt", "/t/Documents/l.txt"}, {{"/t/a.txt", "/t/Other/a.txt"}}, "../Other/a.txt"},
        // An item inside a folder that moved.
        {"dir/in.txt", {"/t/l", "/t/Other/l"}, {{"/t/dir", "/t/Folders/dir"}}, "../Folders/dir/in.txt"},
        // Moved back the other way (an undo).
        {"../photo.jpg", {"/t/Images/link.jpg", "/t/link.jpg"}, {}, "photo.jpg"},
        {"photo 2.jpg",
         {"/t/Images/link.jpg", "/t/link.jpg"},
         {{"/t/Images/photo 2.jpg", "/t/photo.jpg"}},
         "photo.jpg"},
        // A link to its own folder, and one whose trailing slash asks for a folder.
        {".", {"/t/self", "/t/Other/self"}, {}, ".."},
        {"dir/", {"/t/l", "/t/Other/l"}, {}, "../dir/"},
        // Moved within one folder: nothing to change.
        {"photo.jpg", {"/t/link.jpg", "/t/link 2.jpg"}, {}, std::nullopt},
        // Absolute targets lead to the same place from anywhere.
        {"/t/photo.jpg", {"/t/link.jpg", "/t/Images/link.jpg"}, {}, std::nullopt},
        // Names are bytes.
        {"bad\xFF.jpg", {"/t/l\xFF", "/t/Images/l\xFF"}, {}, "../bad\xFF.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " " + c.link.from + " → " + c.link.to);
        std::vector<Move> moves = c.others;
        moves.push_back(c.link);
        EXPECT_EQ(LinkTargets::retargeted(c.text, c.link, moves), c.after);
    }
}

// An undo moves a link back where it stood: the text it held there, when that still leads to its
// item, is written back as it was, not an equal text of another spelling.
TEST(LinkTargets, AnEarlierTextThatStillLeadsThereIsTakenBack) {
    const Move back{"/t/Other/link", "/t/link"};
    const std::vector<Move> undo = {{"/t/Images/real.jpg", "/t/real.jpg"}, back};
    EXPECT_EQ(LinkTargets::retargeted("../Images/real.jpg", back, undo), "real.jpg");
    EXPECT_EQ(LinkTargets::retargeted("../Images/real.jpg", back, undo, "./real.jpg"), "./real.jpg");
    EXPECT_EQ(LinkTargets::retargeted("../Images/real.jpg", back, undo, "./sub/../real.jpg"),
              "./sub/../real.jpg");
    // An earlier text that leads elsewhere now, or an absolute one, is not taken.
    EXPECT_EQ(LinkTargets::retargeted("../Images/real.jpg", back, undo, "./other.jpg"), "real.jpg");
    EXPECT_EQ(LinkTargets::retargeted("../Images/real.jpg", back, undo, "/t/real.jpg"), "real.jpg");
}

class LinkTargetsOnDisk : public testing::TempHome {
protected:
    void makeFolder(const std::string& relative) { ASSERT_EQ(::mkdir(path(relative).c_str(), 0755), 0); }
};

// The same with a few moved items, each asked whether it is a link, and with as many as make the
// folder be read once for its links instead.
TEST_F(LinkTargetsOnDisk, MovedLinksArePointedAnewAndEverythingElseIsLeftAlone) {
    for (const std::size_t plainFiles : {std::size_t(1), LinkTargets::folderReadFrom}) {
        const std::string t = "t" + std::to_string(plainFiles);
        makeFolder(t);
        makeFolder(t + "/Images");
        writeFile(path(t + "/photo.jpg"), "mine");
        writeFile(path(t + "/Images/photo.jpg"), "someone else's");
        ASSERT_EQ(::symlink("photo.jpg", path(t + "/Images/link.jpg").c_str()), 0);
        ASSERT_EQ(::symlink("../photo.jpg", path(t + "/Images/up.jpg").c_str()), 0);
        ASSERT_EQ(::symlink(path(t + "/photo.jpg").c_str(), path(t + "/Images/absolute.jpg").c_str()), 0);
        // As a job left them: moved from the tidied folder, the photo itself not.
        std::vector<LinkTargets::Move> moves{{path(t + "/link.jpg"), path(t + "/Images/link.jpg")},
                                             {path(t + "/absolute.jpg"), path(t + "/Images/absolute.jpg")},
                                             {path(t + "/gone.jpg"), path(t + "/Images/gone.jpg")}};
        for (std::size_t i = 0; i < plainFiles; ++i) {
            const std::string name = "/Images/plain" + std::to_string(i) + ".jpg";
            writeFile(path(t + name), "plain");
            moves.push_back({path(t + "/plain" + std::to_string(i) + ".jpg"), path(t + name)});
        }
        moves.push_back({path(t + "/Images/up.jpg"), path(t + "/Images/up.jpg")});
        const auto repointed = LinkTargets::keepAfterMoves(moves, "tidy");

        EXPECT_EQ(repointed,
                  (std::vector<LinkTargets::Repointed>{{path(t + "/Images/link.jpg"), "photo.jpg"}}))
            << plainFiles;
        char text[64] = {};
        ASSERT_EQ(::readlink(path(t + "/Images/link.jpg").c_str(), text, sizeof text - 1), 12);
        EXPECT_STREQ(text, "../photo.jpg");
        EXPECT_EQ(readFile(path(t + "/Images/link.jpg")), "mine");
        EXPECT_EQ(readFile(path(t + "/Images/absolute.jpg")), "mine");
        EXPECT_EQ(readFile(path(t + "/Images/up.jpg")), "mine");
        EXPECT_EQ(readFile(path(t + "/Images/plain0.jpg")), "plain");
        EXPECT_EQ(listFolder(path(t + "/Images")).size(), plainFiles + 4) << plainFiles;
        const std::string log = readFile(VTLog::logFilePath());
        EXPECT_NE(log.find("] tidy: link " + path(t + "/Images/link.jpg") +
                           " now leads to ../photo.jpg (was photo.jpg)\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("absolute.jpg"), std::string::npos);
        EXPECT_EQ(log.find("up.jpg"), std::string::npos);
    }
}

} // namespace
} // namespace veltrip
