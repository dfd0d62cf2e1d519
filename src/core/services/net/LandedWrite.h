#pragma once

// A write whose outcome is not known (OutcomeUnknownException) is never sent again by the
// program's own doing. Where the server lists what it stores (a folder's documents, a user's
// course certificates), the caller looks there instead: the list is read again, and an entry of
// what was sent that was not listed when the write began means the write landed.

#include "services/net/OutcomeUnknownException.h"

#include <QCoroTask>
#include <QList>
#include <QSet>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace vek::net {

using EntryIds = QSet<std::int64_t>;

// The list a write adds an entry (anything with an `id`) to.
template <typename Entry>
struct StoredList
{
    // Reads the list from the server, through the caller's own client (given copies only: the
    // page may be gone by then).
    std::function<QCoro::Task<QList<Entry>>()> read;
    // The ids listed when the write began; none when they are not known (then nothing listed is
    // taken for the write's entry).
    std::optional<EntryIds> before;
};

template <typename Entry>
EntryIds idsOf(const QList<Entry> &entries)
{
    EntryIds ids;
    for (const Entry &entry : entries)
        ids.insert(entry.id);
    return ids;
}

// The ids before a write: those of the list the page holds (listed), else the list read now;
// none when that read fails.
template <typename Entry>
QCoro::Task<std::optional<EntryIds>> idsBefore(std::optional<QList<Entry>> listed,
                                               std::function<QCoro::Task<QList<Entry>>()> read)
{
    if (listed)
        co_return idsOf(*listed);
    try {
        QCoro::Task<QList<Entry>> reading = read();
        const QList<Entry> entries = co_await std::move(reading);
        co_return idsOf(entries);
    } catch (...) {
        co_return std::nullopt;
    }
}

// The outcome of write (started, of an entry into list). When it fails with its outcome not
// known, list is read again: its first entry that isSent and was not listed before stands for the
// write's answer (Result: the Entry or nothing). Throws the write's own failure when there is
// none, when the list cannot be read, and when the ids before are not known.
template <typename Entry, typename Result>
QCoro::Task<Result> landedWrite(QCoro::Task<Result> write, StoredList<Entry> list,
                                std::function<bool(const Entry &)> isSent)
{
    std::exception_ptr unknown;
    try {
        if constexpr (std::is_void_v<Result>) {
            co_await std::move(write);
            co_return;
        } else {
            Result answered = co_await std::move(write);
            co_return answered;
        }
    } catch (const OutcomeUnknownException &) {
        unknown = std::current_exception();
    }
    std::optional<Entry> landed;
    if (list.before) {
        try {
            QCoro::Task<QList<Entry>> reading = list.read();
            const QList<Entry> entries = co_await std::move(reading);
            for (const Entry &entry : entries) {
                if (!list.before->contains(entry.id) && isSent(entry)) {
                    landed = entry;
                    break;
                }
            }
        } catch (...) {
            // Not known still: the write's own failure is told.
        }
    }
    if (!landed)
        std::rethrow_exception(unknown);
    if constexpr (!std::is_void_v<Result>)
        co_return *landed;
}

} // namespace vek::net
