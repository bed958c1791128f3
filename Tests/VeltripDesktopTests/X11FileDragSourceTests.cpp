// The drag source on an X display of the test's own: the pointer moves through XTest, the source runs
// in this process's event loop, and the drop target is a client of the test's own that speaks the
// protocol as the script of each case says and writes down every message it gets.
#include "EventPump.h"
#include "InternAtom.h"
#include "TempHome.h"
#include "XDesktop.h"

#include "VeltripDesktop/X11FileDragSource.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <poll.h>
#include <thread>
#include <utility>
#include <xcb/xcb.h>

namespace veltrip {
namespace {

using namespace std::chrono_literals;
using Outcome = FileDragSource::Outcome;

// A drop target in a thread of its own, on its own connection.
class ScriptedTarget {
public:
    enum class Finish { accepted, refused, never };
    struct Script {
        std::uint32_t version = 5;
        bool accepts = true;
        std::string action = "XdndActionCopy";
        Finish finish = Finish::accepted;
        // What a version 5 target reports it did.
        std::string performed = "XdndActionCopy";
        // Reads the list while the pointer is over it, as GTK 4 does, and once more after the drop.
        bool reads = false;
        // Answers each position with a refusal and takes it back with an acceptance only when the
        // next message comes, as GTK 4 does when the pointer crosses between its widgets and the
        // button goes up in between.
        bool correctsLate = false;
    };

    xcb_window_t window() const { return window_; }

    ScriptedTarget(const std::string& display, int x, int y, Script script)
        : script_(std::move(script)), xcb_(xcb_connect(display.c_str(), nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(xcb_)).data;
        const std::uint32_t overrideRedirect = 1;
        window_ = xcb_generate_id(xcb_);
        xcb_create_window(xcb_, XCB_COPY_FROM_PARENT, window_, screen->root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), 200, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        // GTK 4 reads from a hidden window of its own rather than from the one under the pointer.
        reader_ = xcb_generate_id(xcb_);
        const std::uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(xcb_, XCB_COPY_FROM_PARENT, reader_, screen->root, -10, -10, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &propertyChanges);
        xcb_change_property(xcb_, XCB_PROP_MODE_REPLACE, window_, atom("XdndAware"), XCB_ATOM_ATOM, 32, 1,
                            &script_.version);
        xcb_map_window(xcb_, window_);
        std::free(xcb_get_input_focus_reply(xcb_, xcb_get_input_focus(xcb_), nullptr));
        thread_ = std::thread([this] { serve(); });
    }

    ~ScriptedTarget() {
        stop_ = true;
        thread_.join();
        xcb_disconnect(xcb_);
    }

    // Every message, in order: "enter <types>", "position X,Y <action>", "leave", "drop".
    std::vector<std::string> messages() {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    // What each read got, in the order they were made: the bytes, the types, or "(refused)" when
    // the owner answered with no property.
    std::vector<std::string> reads() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> answers;
        for (const auto& [index, answer] : reads_)
            answers.push_back(answer);
        return answers;
    }
    // Another read of the list, as a target that comes back to it late.
    void readAgain() {
        std::lock_guard lock(mutex_);
        read("text/uri-list", XCB_CURRENT_TIME);
    }
    bool answeredAt(int x, int y) {
        std::lock_guard lock(mutex_);
        return lastAnswered_ == std::to_string(x) + "," + std::to_string(y);
    }
    // While held, positions go unanswered; letting go answers the last one.
    void holdAnswers(bool hold) {
        std::lock_guard lock(mutex_);
        holding_ = hold;
    }
    bool holding() {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    std::string sourceWindowText() {
        std::lock_guard lock(mutex_);
        return std::to_string(source_);
    }

private:
    xcb_atom_t atom(const char* name) { return testing::internAtom(xcb_, name); }
    std::string name(xcb_atom_t value) {
        auto* reply = xcb_get_atom_name_reply(xcb_, xcb_get_atom_name(xcb_, value), nullptr);
        std::string text = reply != nullptr ? std::string(xcb_get_atom_name_name(reply),
                                                          xcb_get_atom_name_name_length(reply))
                                            : "?";
        std::free(reply);
        return text;
    }

    void reply(const char* type, std::array<std::uint32_t, 4> data) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = source_;
        event.type = atom(type);
        event.data.data32[0] = window_;
        std::copy(data.begin(), data.end(), event.data.data32 + 1);
        xcb_send_event(xcb_, 0, source_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(xcb_);
    }
    void answerPosition() {
        const bool accepts = script_.accepts && !script_.correctsLate;
        reply("XdndStatus", {accepts ? 1u : 0u, 0, 0, accepts ? atom(script_.action.c_str()) : 0});
        correctionOwed_ = script_.correctsLate;
        lastAnswered_ = pendingPoint_;
        pendingPoint_.clear();
    }
    // Each read into a property of its own, so that answers in flight never meet.
    void read(const char* type, xcb_timestamp_t time) {
        outstanding_.push_back(nextRead_);
        const std::string property = "VELTRIP_READ_" + std::to_string(nextRead_++);
        xcb_convert_selection(xcb_, reader_, atom("XdndSelection"), atom(type), atom(property.c_str()), time);
        xcb_flush(xcb_);
    }

    void serve() {
        pollfd wait{xcb_get_file_descriptor(xcb_), POLLIN, 0};
        while (!stop_) {
            xcb_generic_event_t* event = xcb_poll_for_event(xcb_);
            if (event == nullptr) {
                ::poll(&wait, 1, 20);
                std::lock_guard lock(mutex_);
                if (!holding_ && !pendingPoint_.empty())
                    answerPosition();
                continue;
            }
            std::lock_guard lock(mutex_);
            const std::uint8_t kind = event->response_type & 0x7f;
            if (kind == XCB_CLIENT_MESSAGE)
                message(*reinterpret_cast<xcb_client_message_event_t*>(event));
            else if (kind == XCB_SELECTION_NOTIFY)
                readDone(*reinterpret_cast<xcb_selection_notify_event_t*>(event));
            std::free(event);
        }
    }

    void message(const xcb_client_message_event_t& event) {
        const std::string type = name(event.type);
        const std::uint32_t* data = event.data.data32;
        source_ = data[0];
        if (std::exchange(correctionOwed_, false))
            reply("XdndStatus", {1u, 0, 0, atom(script_.action.c_str())});
        if (type == "XdndEnter") {
            messages_.push_back("enter v" + std::to_string(data[1] >> 24) + " " + name(data[2]));
            if (script_.reads) {
                // Hidden window, "the current time"; one naming a moment; the types; a type not offered.
                read("text/uri-list", XCB_CURRENT_TIME);
                read("text/uri-list", 12345);
                read("TARGETS", XCB_CURRENT_TIME);
                read("image/png", XCB_CURRENT_TIME);
            }
        } else if (type == "XdndPosition") {
            pendingPoint_ = std::to_string(data[2] >> 16) + "," + std::to_string(data[2] & 0xffff);
            messages_.push_back("position " + pendingPoint_ + " " + name(data[4]));
            if (!holding_)
                answerPosition();
        } else if (type == "XdndLeave") {
            messages_.push_back("leave");
        } else if (type == "XdndDrop") {
            messages_.push_back("drop");
            if (script_.reads)
                read("text/uri-list", data[2]);
            if (script_.finish == Finish::never)
                return;
            const bool accepted = script_.finish == Finish::accepted;
            reply("XdndFinished", {accepted ? 1u : 0u, accepted ? atom(script_.performed.c_str()) : 0, 0, 0});
        }
    }

    void readDone(const xcb_selection_notify_event_t& event) {
        // One owner answers the reads in the order they were made.
        const std::size_t index = outstanding_.front();
        outstanding_.pop_front();
        if (event.property == XCB_ATOM_NONE) {
            reads_[index] = "(refused)";
            return;
        }
        auto* value = xcb_get_property_reply(
            xcb_, xcb_get_property(xcb_, 1, reader_, event.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16),
            nullptr);
        std::string text(static_cast<const char*>(xcb_get_property_value(value)),
                         static_cast<std::size_t>(xcb_get_property_value_length(value)));
        if (value->format == 32) {
            text.clear();
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(value));
            for (int i = 0; i < xcb_get_property_value_length(value) / 4; ++i)
                text += (i > 0 ? " " : "") + name(atoms[i]);
        }
        std::free(value);
        reads_[index] = text;
    }

    const Script script_;
    xcb_connection_t* xcb_;
    xcb_window_t window_ = 0;
    xcb_window_t reader_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<std::string> messages_;
    std::map<std::size_t, std::string> reads_;
    std::deque<std::size_t> outstanding_;
    std::size_t nextRead_ = 0;
    xcb_window_t source_ = 0;
    bool holding_ = false;
    bool correctionOwed_ = false;
    std::string pendingPoint_;
    std::string lastAnswered_;
};

// Where things are on the screen: the app's window at the left, the target's at the right.
constexpr int sourceX = 20, sourceY = 20;
constexpr int targetX = 300, targetY = 100;
constexpr int dropX = 400, dropY = 200;

class X11FileDragSourceTest : public testing::TempHome {
protected:
    void SetUp() override {
        TempHome::SetUp();
        desktop_.emplace(testing::XDesktop::Options{.windowManager = false});
        ASSERT_TRUE(desktop_->ready()) << "Xvfb did not start (scripts/install-deps installs it)";
        // A bus of its own for Qt's desktop services, which would otherwise look for the user's.
        ASSERT_TRUE(desktop_->startSessionBus()) << "dbus-daemon did not start";
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        application_.emplace(argc_, argv_);
        source_ = X11FileDragSource::forApplication({.status = 5s, .finish = 2s});
        ASSERT_NE(source_, nullptr);
        window_.emplace();
        window_->setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        window_->setGeometry(sourceX, sourceY, 100, 100);
        window_->show();
        ASSERT_TRUE(testing::pumpUntil([&] { return window_->windowHandle()->isExposed(); }));
    }
    void TearDown() override {
        source_.reset();
        window_.reset();
        application_.reset();
        TempHome::TearDown();
    }

    std::string list() const {
        return QUrl::fromLocalFile(QString::fromStdString(path("a b.txt"))).toEncoded().toStdString() +
               "\r\n";
    }

    // Drags from the app's window to (x, y), starting the source as the button goes down there, and
    // lets go once `letGo` holds; then runs `released` and answers the outcome, which comes once.
    std::optional<Outcome> drag(int x, int y, const std::function<bool()>& letGo,
                                const std::function<void()>& released = {}) {
        window_->installEventFilter(&starter_);
        starter_.start = [this] {
            source_->start(window_->windowHandle(),
                           {QUrl::fromLocalFile(QString::fromStdString(path("a b.txt")))}, QPixmap(),
                           [this](Outcome outcome, std::optional<std::uint32_t> dropWindow) {
                               outcomes_.push_back(outcome);
                               dropWindows_.push_back(dropWindow);
                           });
        };
        const std::size_t before = outcomes_.size();
        std::atomic<bool> up = false;
        std::thread hand([&] {
            desktop_->dragPointer(sourceX + 50, sourceY + 50, x, y, letGo);
            up = true;
        });
        testing::pumpUntil([&] { return up.load(); });
        hand.join();
        if (released)
            released();
        testing::pumpUntil([&] { return outcomes_.size() > before; });
        // Nothing more comes after the one outcome.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (outcomes_.size() != before + 1)
            return std::nullopt;
        return outcomes_.back();
    }
    bool copyCursorShown() { return desktop_->pointerCursor() == "dnd-copy"; }
    static std::string lastMessage(ScriptedTarget& target) {
        const auto messages = target.messages();
        return messages.empty() ? std::string() : messages.back();
    }

    struct Starter : QObject {
        std::function<void()> start;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::MouseButtonPress && start)
                start();
            return false;
        }
    };

    std::optional<testing::XDesktop> desktop_;
    int argc_ = 1;
    char name_[8] = "veltrip";
    char* argv_[2] = {name_, nullptr};
    std::optional<QApplication> application_;
    std::unique_ptr<X11FileDragSource> source_;
    std::optional<QWidget> window_;
    Starter starter_;
    std::vector<Outcome> outcomes_;
    // The window each drop went to, as the source reported it.
    std::vector<std::optional<std::uint32_t>> dropWindows_;
};

TEST_F(X11FileDragSourceTest, TheOutcomeIsWhatTheTargetSaidItDidWhenItFinished) {
    using Finish = ScriptedTarget::Finish;
    struct Case {
        const char* what;
        ScriptedTarget::Script script;
        Outcome outcome;
        bool dropped;
    };
    const std::vector<Case> cases = {
        {"copied", {.finish = Finish::accepted}, Outcome::copied, true},
        {"moved after all",
         {.finish = Finish::accepted, .performed = "XdndActionMove"},
         Outcome::moved,
         true},
        {"turned down at the drop", {.finish = Finish::refused}, Outcome::refused, true},
        {"never accepted", {.accepts = false}, Outcome::refused, false},
        {"never finished", {.finish = Finish::never}, Outcome::unconfirmed, true},
        {"private action",
         {.finish = Finish::accepted, .performed = "XdndActionPrivate"},
         Outcome::unconfirmed,
         true},
        // Before version 5 the report carries no result: the last answer's action stands.
        {"version 4 link", {.version = 4, .action = "XdndActionLink"}, Outcome::linked, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedTarget target(desktop_->display(), targetX, targetY, c.script);
        const auto letGo = c.script.accepts
                               ? std::function<bool()>([&] { return copyCursorShown(); })
                               : std::function<bool()>([&] { return target.answeredAt(dropX, dropY); });
        EXPECT_EQ(drag(dropX, dropY, letGo), c.outcome);
        // The window that took the drop, where one did: the folder a file manager shows there is
        // where a file it moves after the drop lands.
        EXPECT_EQ(dropWindows_.back(), c.outcome == Outcome::refused
                                           ? std::nullopt
                                           : std::optional<std::uint32_t>(target.window()));
        // The source reports once it has sent its last message, which the target reads in its own time.
        EXPECT_TRUE(
            testing::pumpUntil([&] { return lastMessage(target) == (c.dropped ? "drop" : "leave"); }));
        const auto messages = target.messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), "enter v" + std::to_string(c.script.version) + " text/uri-list");
        EXPECT_EQ(std::count(messages.begin(), messages.end(),
                             "enter v" + std::to_string(c.script.version) + " text/uri-list"),
                  1);
        EXPECT_EQ(messages.back(), c.dropped ? "drop" : "leave");
        EXPECT_EQ(std::count(messages.begin(), messages.end(), "drop"), c.dropped ? 1 : 0);
        EXPECT_NE(
            std::find(messages.begin(), messages.end(),
                      "position " + std::to_string(dropX) + "," + std::to_string(dropY) + " XdndActionCopy"),
            messages.end());
    }
}

TEST_F(X11FileDragSourceTest, EveryReadIsAnsweredWhateverItsTimeAndWindowAndNoneAfterTheEnd) {
    ScriptedTarget target(desktop_->display(), targetX, targetY, {.reads = true});
    ASSERT_EQ(drag(dropX, dropY, [&] { return copyCursorShown() && target.reads().size() >= 4; }),
              Outcome::copied);
    ASSERT_TRUE(testing::pumpUntil([&] { return target.reads().size() == 5; }));
    // Once the target has finished, a late read is turned down, but still answered.
    target.readAgain();
    ASSERT_TRUE(testing::pumpUntil([&] { return target.reads().size() == 6; }));
    EXPECT_EQ(target.reads(), (std::vector<std::string>{list(), list(), "TARGETS text/uri-list", "(refused)",
                                                        list(), "(refused)"}));
}

TEST_F(X11FileDragSourceTest, OnePositionIsInFlightAndTheDropWaitsForTheAnswerToTheLast) {
    ScriptedTarget target(desktop_->display(), targetX, targetY, {});
    // The target thinks for as long as the hand moves over it, and the hand lets go meanwhile.
    target.holdAnswers(true);
    const auto positions = [&] {
        const auto messages = target.messages();
        return std::count_if(messages.begin(), messages.end(),
                             [](const std::string& m) { return m.starts_with("position"); });
    };
    const auto outcome = drag(
        dropX, dropY, [&] { return positions() >= 1; },
        [&] {
            // Once the source has let the pointer go, it has seen the button go up.
            ASSERT_TRUE(testing::pumpUntil([&] { return desktop_->pointerCursor() != "dnd-none"; }));
            EXPECT_EQ(positions(), 1) << "a second position went out before the first was answered";
            EXPECT_EQ(target.messages().back().substr(0, 8), "position")
                << "dropped or left without an answer";
            target.holdAnswers(false);
        });
    EXPECT_EQ(outcome, Outcome::copied);
    const auto messages = target.messages();
    EXPECT_EQ(positions(), 2);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[messages.size() - 2],
              "position " + std::to_string(dropX) + "," + std::to_string(dropY) + " XdndActionCopy");
    EXPECT_EQ(messages.back(), "drop");
}

TEST_F(X11FileDragSourceTest, AReleaseBetweenARefusalAndItsCorrectionStillDrops) {
    ScriptedTarget target(desktop_->display(), targetX, targetY, {.correctsLate = true});
    EXPECT_EQ(drag(dropX, dropY, [&] { return target.answeredAt(dropX, dropY); }), Outcome::copied);
    const auto messages = target.messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "leave"), 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "drop");
}

TEST_F(X11FileDragSourceTest, TheAppsOwnWindowsAreNeverTargets) {
    struct DropCounter : QObject {
        int drags = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            drags += event->type() == QEvent::DragEnter || event->type() == QEvent::Drop;
            return false;
        }
    } counter;
    QWidget own;
    own.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    own.setAcceptDrops(true);
    own.installEventFilter(&counter);
    own.setGeometry(targetX, targetY, 200, 200);
    own.show();
    ASSERT_TRUE(testing::pumpUntil([&] { return own.windowHandle()->isExposed(); }));
    EXPECT_EQ(drag(dropX, dropY, [&] { return desktop_->pointerCursor() == "dnd-none"; }), Outcome::refused);
    EXPECT_EQ(counter.drags, 0);
}

TEST_F(X11FileDragSourceTest, EscapeCancelsTheDragWhereTheTargetWouldTakeIt) {
    ScriptedTarget target(desktop_->display(), targetX, targetY, {});
    EXPECT_EQ(drag(dropX, dropY,
                   [&] {
                       if (!copyCursorShown())
                           return false;
                       desktop_->typeChord({0xff1b});
                       return true;
                   }),
              Outcome::refused);
    EXPECT_TRUE(testing::pumpUntil([&] { return lastMessage(target) == "leave"; }));
    const auto messages = target.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "leave");
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "drop"), 0);
}

} // namespace
} // namespace veltrip
