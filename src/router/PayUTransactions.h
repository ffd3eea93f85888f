#pragma once
// The PayU checkout's transaction ids and the checksum of its form (the main
// screen's `getTransactionID` and `createCheckSumString` forward here). A
// transaction id is the calendar clock's date and time as "yyyyMMddHHmmss"
// (24-hour clock, ASCII digits), never the same twice in a run: a second
// checkout in the same second takes the next free second. The router's state
// holds one, made on first use.

#include <memory>
#include <string>

namespace tovimar::router {

class CommandContext;

class PayUTransactions {
public:
    // The main screen's transaction ids.
    static std::shared_ptr<PayUTransactions> of(CommandContext& main);

    std::string getTransactionID();
    // Nothing for later commands: an id once given out is spent whether its
    // checkout came up or not (ids need only differ).
    std::string whatItKeeps() const { return {}; }
    // The SHA-512 of `hashText`'s UTF-8 bytes, 128 lower-case hex digits.
    static std::string createCheckSumString(const std::string& hashText);

private:
    // The last second given out (-1: none yet).
    double lastTransactionSecond_ = -1;
};

}  // namespace tovimar::router
