#pragma once

#include <optional>
#include <string>
#include <string_view>

// The hidden names file jobs work under. While a job tag is set on a thread, every name made there
// carries it, so what a job that never ended left behind is told from anything else by its name
// alone, and nothing but that is ever taken for it.
namespace veltrip::TemporaryNames {

// Sets the tag of this thread's names while it lives; tags nest, the innermost one counts.
class JobTag {
public:
    explicit JobTag(std::string tag);
    ~JobTag();
    JobTag(const JobTag&) = delete;
    JobTag& operator=(const JobTag&) = delete;

private:
    std::optional<std::string> outer_;
};

// This thread's tag; none outside a job.
std::optional<std::string> currentTag();

// `prefix`, the tag and a hyphen when one is set, 16 random hexadecimal digits, then `suffix`.
std::string make(std::string_view prefix, std::string_view suffix = {});

// What every name that `make` gives for `prefix` under `tag` begins with.
std::string taggedPrefix(std::string_view prefix, std::string_view tag);

// Whether `name` is exactly of the form `make` gives: `tagged` (a `taggedPrefix`), the random digits,
// then `suffix`.
bool isMade(std::string_view name, std::string_view tagged, std::string_view suffix);

} // namespace veltrip::TemporaryNames
