#pragma once

#include <functional>
#include <string>

namespace veltrip {

// The system log (syslog, which journald collects) under one identifier, for a program that has no
// log file of its own. Every line can also be handed to an echo, which is how a terminal or a test
// sees what the program logged.
class SystemLog {
public:
    enum class Level { standard, error };
    using Echo = std::function<void(Level, const std::string&)>;

    explicit SystemLog(std::string identifier, Echo echo = {});
    ~SystemLog();
    SystemLog(const SystemLog&) = delete;
    SystemLog& operator=(const SystemLog&) = delete;

    void write(const std::string& message);
    void error(const std::string& message);

    const std::string& identifier() const { return identifier_; }

    // An echo that writes each line to standard error.
    static Echo standardErrorEcho();

private:
    void record(Level level, const std::string& message);

    // openlog keeps the pointer it is given, so the identifier must outlive the connection.
    std::string identifier_;
    Echo echo_;
};

} // namespace veltrip
