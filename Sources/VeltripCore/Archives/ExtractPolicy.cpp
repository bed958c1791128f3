/*
 * Gives each extraction policy a label for people and a key, and finds a policy again by its key.
 * The two differ in more than case: overwrite is labelled "Replace".
 */
#include "VeltripCore/Archives/ExtractPolicy.h"

namespace veltrip::Archives {

std::string_view displayText(ExtractPolicy policy) {
    switch (policy) {
    case ExtractPolicy::keepBoth:
        return "Keep Both";
    case ExtractPolicy::skip:
        return "Skip";
    case ExtractPolicy::overwrite:
        return "Replace";
    }
    return "Keep Both";
}

} // namespace veltrip::Archives

namespace veltrip {

std::string_view toString(Archives::ExtractPolicy policy) {
    switch (policy) {
    case Archives::ExtractPolicy::keepBoth:
        return "keepBoth";
    case Archives::ExtractPolicy::skip:
        return "skip";
    case Archives::ExtractPolicy::overwrite:
        return "overwrite";
    }
    return "keepBoth";
}

template <>
std::optional<Archives::ExtractPolicy> fromString<Archives::ExtractPolicy>(std::string_view text) {
    // Comparing with toString keeps both directions in step, but a policy left out of
    // allExtractPolicies would never parse. "Replace" matches no key and gives nullopt.
    for (auto policy : Archives::allExtractPolicies) {
        if (toString(policy) == text)
            return policy;
    }
    return std::nullopt;
}

} // namespace veltrip
