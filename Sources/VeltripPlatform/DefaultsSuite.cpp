#include "VeltripPlatform/DefaultsSuite.h"

#include "VeltripPlatform/FileLock.h"
#include "VeltripPlatform/FileWrite.h"
#include "VeltripPlatform/JsonText.h"
#include "VeltripPlatform/XdgPaths.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrip {

namespace {

using json = nlohmann::json;

constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string base64Encode(const DefaultsSuite::Data& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t chunk = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            chunk |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            chunk |= bytes[i + 2];
        out += base64Alphabet[(chunk >> 18) & 63];
        out += base64Alphabet[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? base64Alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? base64Alphabet[chunk & 63] : '=';
    }
    return out;
}

// Every byte's place in the alphabet; -1 for a byte that is not in it.
constexpr std::array<signed char, 256> base64Values = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(base64Alphabet[i])] = static_cast<signed char>(i);
    return values;
}();

// Everything up to the first "=" is decoded; a byte outside the alphabet spoils the whole value.
std::optional<DefaultsSuite::Data> base64Decode(const std::string& text) {
    const std::size_t end = std::min(text.find('='), text.size());
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    DefaultsSuite::Data out(end / 4 * 3 + 3);
    std::size_t written = 0;
    std::size_t i = 0;
    for (; i + 4 <= end; i += 4) {
        const int a = base64Values[in[i]];
        const int b = base64Values[in[i + 1]];
        const int c = base64Values[in[i + 2]];
        const int d = base64Values[in[i + 3]];
        if ((a | b | c | d) < 0)
            return std::nullopt;
        const std::uint32_t chunk =
            std::uint32_t(a) << 18 | std::uint32_t(b) << 12 | std::uint32_t(c) << 6 | std::uint32_t(d);
        out[written++] = std::uint8_t(chunk >> 16);
        out[written++] = std::uint8_t(chunk >> 8);
        out[written++] = std::uint8_t(chunk);
    }
    std::uint32_t buffer = 0;
    int bits = 0;
    for (; i < end; ++i) {
        const int value = base64Values[in[i]];
        if (value < 0)
            return std::nullopt;
        buffer = (buffer << 6) | std::uint32_t(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out[written++] = std::uint8_t((buffer >> bits) & 0xFF);
        }
    }
    out.resize(written);
    return out;
}

// Data is the one kind JSON has no word for; it is written as {"data": "<base64>"}.
json toJson(const DefaultsSuite::Value& value) {
    return std::visit(
        [](const auto& v) -> json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, DefaultsSuite::Data>)
                return json{{"data", base64Encode(v)}};
            else
                return json(v);
        },
        value);
}

std::optional<DefaultsSuite::Value> fromJson(const json& node) {
    switch (node.type()) {
    case json::value_t::boolean:
        return node.get<bool>();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return node.get<std::int64_t>();
    case json::value_t::number_float:
        return node.get<double>();
    case json::value_t::string:
        return node.get<std::string>();
    case json::value_t::array: {
        std::vector<std::string> list;
        for (const auto& element : node) {
            if (!element.is_string())
                return std::nullopt;
            list.push_back(element.get<std::string>());
        }
        return list;
    }
    case json::value_t::object:
        if (node.size() == 1 && node.contains("data") && node["data"].is_string()) {
            if (auto bytes = base64Decode(node["data"].get<std::string>()))
                return *bytes;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

enum class ReadState { missing, ok, unreadable };

// The stored values that do not read as any kind, by key, as their JSON text.
using UnreadableValues = std::map<std::string, std::string>;

ReadState readValues(const std::string& path, DefaultsSuite::Values& out,
                     UnreadableValues* unreadable = nullptr) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? ReadState::missing : ReadState::unreadable;
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        text.reserve(std::size_t(info.st_size));
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return ReadState::unreadable;
        }
        text.append(chunk, std::size_t(count));
    }
    ::close(fd);
    const auto document = JsonText::parse(text);
    if (!document || !document->is_object())
        return ReadState::unreadable;
    for (const auto& [key, node] : document->items()) {
        if (auto value = fromJson(node))
            out.emplace(key, std::move(*value));
        else if (unreadable)
            unreadable->emplace(key, node.dump());
    }
    return ReadState::ok;
}

std::string parentOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

} // namespace

DefaultsSuite::DefaultsSuite(std::string name, Notice notice)
    : filePath_(XdgPaths::configHome() + "/veltrip/" + name + ".json"), notice_(std::move(notice)) {}

DefaultsSuite::DefaultsSuite(std::string filePath, Notice notice, int)
    : filePath_(std::move(filePath)), notice_(std::move(notice)) {}

DefaultsSuite DefaultsSuite::atPath(std::string filePath, Notice notice) {
    return DefaultsSuite(std::move(filePath), std::move(notice), 0);
}

DefaultsSuite DefaultsSuite::snapshot() const {
    DefaultsSuite copy(filePath_, notice_, 0);
    copy.snapshot_ = std::make_shared<const Values>(all());
    return copy;
}

DefaultsSuite::Values DefaultsSuite::all() const {
    if (snapshot_)
        return *snapshot_;
    Values values;
    readValues(filePath_, values);
    return values;
}

std::optional<DefaultsSuite::Value> DefaultsSuite::value(const std::string& key) const {
    if (snapshot_) {
        auto found = snapshot_->find(key);
        return found == snapshot_->end() ? std::nullopt : std::optional<Value>(found->second);
    }
    Values values = all();
    auto found = values.find(key);
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

bool DefaultsSuite::boolValue(const std::string& key) const {
    auto stored = value(key);
    if (!stored)
        return false;
    if (auto* b = std::get_if<bool>(&*stored))
        return *b;
    if (auto* i = std::get_if<std::int64_t>(&*stored))
        return *i != 0;
    if (auto* d = std::get_if<double>(&*stored))
        return *d != 0.0;
    if (auto* s = std::get_if<std::string>(&*stored)) {
        if (*s == "true" || *s == "YES" || *s == "yes" || *s == "TRUE")
            return true;
        char* end = nullptr;
        double number = std::strtod(s->c_str(), &end);
        return end != s->c_str() && number != 0.0;
    }
    return false;
}

std::optional<std::int64_t> DefaultsSuite::integer(const std::string& key) const {
    auto stored = value(key);
    if (!stored)
        return std::nullopt;
    if (auto* i = std::get_if<std::int64_t>(&*stored))
        return *i;
    if (auto* d = std::get_if<double>(&*stored))
        return static_cast<std::int64_t>(*d);
    return std::nullopt;
}

std::optional<double> DefaultsSuite::doubleValue(const std::string& key) const {
    auto stored = value(key);
    if (!stored)
        return std::nullopt;
    if (auto* d = std::get_if<double>(&*stored))
        return *d;
    if (auto* i = std::get_if<std::int64_t>(&*stored))
        return static_cast<double>(*i);
    return std::nullopt;
}

std::optional<std::string> DefaultsSuite::string(const std::string& key) const {
    auto stored = value(key);
    if (auto* s = stored ? std::get_if<std::string>(&*stored) : nullptr)
        return *s;
    return std::nullopt;
}

std::optional<std::vector<std::string>> DefaultsSuite::stringList(const std::string& key) const {
    auto stored = value(key);
    if (auto* list = stored ? std::get_if<std::vector<std::string>>(&*stored) : nullptr)
        return *list;
    return std::nullopt;
}

std::optional<DefaultsSuite::Data> DefaultsSuite::data(const std::string& key) const {
    auto stored = value(key);
    if (auto* bytes = stored ? std::get_if<Data>(&*stored) : nullptr)
        return *bytes;
    return std::nullopt;
}

bool DefaultsSuite::set(const std::string& key, Value value) {
    return update([&](Values& values) { values[key] = std::move(value); });
}

bool DefaultsSuite::remove(const std::string& key) {
    return update([&](Values& values) { values.erase(key); });
}

void DefaultsSuite::tell(const std::string& line) const {
    if (notice_)
        notice_(line);
}

bool DefaultsSuite::update(const std::function<void(Values&)>& change) {
    const std::string folder = parentOf(filePath_);
    // Without the folder the lock cannot be taken, which is what is reported.
    std::ignore = FileWrite::makeFolders(folder, 0700);
    FileLock lock(filePath_);
    if (!lock.held())
        return false;
    Values values;
    UnreadableValues unreadable;
    if (readValues(filePath_, values, &unreadable) == ReadState::unreadable) {
        // Never replace settings we could not read: keep the old file aside for the user.
        const std::string aside = filePath_ + ".unreadable-" + std::to_string(std::time(nullptr));
        if (::rename(filePath_.c_str(), aside.c_str()) != 0) {
            tell("settings: " + filePath_ + " is unreadable and could not be set aside (" +
                 std::strerror(errno) + "); nothing written");
            return false;
        }
        tell("settings: " + filePath_ + " is unreadable, set aside as \"" + aside +
             "\"; starting from fresh settings");
    }
    change(values);
    // The rewrite below would drop a value nothing can read: it stays beside its key, as it was.
    for (const auto& [key, text] : unreadable) {
        const std::string keptKey = key + ".unreadable";
        if (values.contains(keptKey))
            continue;
        values[keptKey] = text;
        tell("settings: the value of \"" + key + "\" in " + filePath_ + " is unreadable, kept as \"" +
             keptKey + "\"");
    }
    json document = json::object();
    for (const auto& [key, v] : values)
        document[key] = toJson(v);
    if (!FileWrite::atomically(filePath_, document.dump(), 0600).ok)
        return false;
    if (snapshot_)
        snapshot_ = std::make_shared<const Values>(std::move(values));
    return true;
}

} // namespace veltrip
