#pragma once

#include "files/SystemCalls.h"

#include <csignal>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

// System calls that record every call by name and make chosen ones fail, or end the process
// with SIGKILL as a power cut or the OOM killer would.
class FailingSystemCalls : public SystemCalls
{
public:
    struct Rule
    {
        const char* call = nullptr; // nullptr: any call
        int occurrence = 1; // the first matching call that is hit, counting from 1
        int err = EIO; // 0: SIGKILL instead of an error
        bool persistent = false; // every matching call from then on fails as well
    };

    FailingSystemCalls() = default;
    explicit FailingSystemCalls(std::vector<Rule> rules)
        : rules_(std::move(rules))
    {
    }

    // Runs just before every call, with its name and how many calls came before it; a test uses
    // it to change the world between a check and the call that trusts it.
    std::function<void(const std::string& call, std::size_t before)> onCall;

    const std::vector<std::string>& calls() const { return calls_; }
    int failures() const { return failures_; }

protected:
    int injectedFailure(const char* call) override
    {
        if (onCall)
            onCall(call, calls_.size());
        calls_.emplace_back(call);
        for (Rule& rule : rules_) {
            if (rule.call && std::strcmp(rule.call, call) != 0)
                continue;
            const int seen = ++seen_[&rule];
            if (seen == rule.occurrence || (rule.persistent && seen > rule.occurrence)) {
                if (rule.err == 0)
                    ::raise(SIGKILL);
                ++failures_;
                return rule.err;
            }
        }
        return 0;
    }

private:
    std::vector<Rule> rules_;
    std::map<const Rule*, int> seen_;
    std::vector<std::string> calls_;
    int failures_ = 0;
};
